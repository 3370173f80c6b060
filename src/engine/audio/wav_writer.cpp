/*
 * Builds the whole WAV image in memory, a 44-byte header followed by 16-bit samples, then writes
 * it in one call. The helpers append numbers low byte first, as RIFF requires, whatever the host's
 * byte order.
 */
#include "engine/audio/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace engine {

namespace {
void put32(std::vector<char>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put16(std::vector<char>& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xff));
    b.push_back(static_cast<char>(v >> 8));
}
}  // namespace

bool writeWavFile(const std::filesystem::path& file, std::span<const float> samples, int channels, int sampleRate,
                  std::string& error) {
    if (channels <= 0 || sampleRate <= 0) {
        error = file.string() + ": needs at least one channel and a sample rate";
        return false;
    }
    // Two bytes per value; the span already counts every channel, so `channels` is no factor here.
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<char> b;
    b.reserve(44 + dataBytes);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 100 samples give 200 data bytes and 236
    // here.
    put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, static_cast<std::uint16_t>(channels));
    put32(b, static_cast<std::uint32_t>(sampleRate));
    put32(b, static_cast<std::uint32_t>(sampleRate * channels * 2));
    put16(b, static_cast<std::uint16_t>(channels * 2));
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, dataBytes);
    for (float s : samples) {
        // Clamping would let NaN through to lround, so non-finite samples become silence.
        const float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        // -1.0 becomes -32767, stored as 0x8001.
        put16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
    }
    std::ofstream out(file, std::ios::binary);
    if (!out.write(b.data(), static_cast<std::streamsize>(b.size()))) {
        error = file.string() + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace engine
