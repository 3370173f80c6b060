// Prefabs: loaded as templates through the resources, then one instance cloned and destroyed.
#include <cstddef>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::registerTypesOnce();
    engine::LogCapture log;
    static engine::Runtime runtime;
    fuzz::writeInput("assets/prefabs/fuzzed.json", data, size);
    engine::resources().setRoot(fuzz::workFolder() / "assets");  // forgets the last input
    if (engine::SceneObject* prefab = engine::resources().prefab("fuzzed")) {
        engine::SceneObject* copy = runtime.scene().clone(*prefab, nullptr);
        runtime.scene().destroy(*copy);
        runtime.scene().processDestroyed();
    }
    return 0;
}
