// Scenes: the loader, the objects brought to life, and the scene unloaded again.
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
    const auto file = fuzz::writeInput("scene.json", data, size);
    if (runtime.loadSceneNow(file.string())) {
        for (engine::SceneObject* r : runtime.scene().rootObjects()) runtime.scene().destroy(*r);
        runtime.scene().processDestroyed();
    }
    return 0;
}
