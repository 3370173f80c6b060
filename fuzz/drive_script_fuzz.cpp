// Drive scripts, through the same loader as --drive.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/drive_script.h"
#include "engine/core/log.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture log;
    // Each input replaces the same drive.json, because the loader takes a path and not bytes; its
    // result and error are ignored.
    const auto file = fuzz::writeInput("drive.json", data, size);
    std::string error;
    app::loadDriveScript(file.string(), error);
    return 0;
}
