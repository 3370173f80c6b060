// Data assets: any registered asset type with fuzzed fields, through the resources.
#include <cstddef>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::registerTypesOnce();
    engine::LogCapture log;
    fuzz::writeInput("assets/data/fuzzed.json", data, size);
    engine::resources().setRoot(fuzz::workFolder() / "assets");  // forgets the last input
    engine::resources().asset("fuzzed");
    return 0;
}
