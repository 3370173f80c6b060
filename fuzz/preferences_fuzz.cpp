// Preferences: the stored file read at start-up, then one value written over whatever it held.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/platform/preferences.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture log;
    const auto folder = fuzz::workFolder() / "config";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    fuzz::writeInput("config/preferences.json", data, size);
    engine::Preferences prefs(folder);
    prefs.getInt("Quality");
    prefs.setInt("Quality", 2);
    return 0;
}
