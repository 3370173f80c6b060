// Audio banks: event descriptions read from one bank document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_banks.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::LogCapture log;
    std::string error;
    // The string is built from pointer and size because the input has no terminator.
    const auto doc = engine::parseJsonText(std::string(reinterpret_cast<const char*>(data), size), "fuzzed.json", error);
    // Text that fails to parse ends here, so readAudioBank() only meets a parsed document.
    if (!doc) return 0;
    engine::ReadContext ctx("fuzzed.json");
    std::vector<engine::AudioEventDescription> events;
    engine::readAudioBank(*doc, ctx, events);
    return 0;
}
