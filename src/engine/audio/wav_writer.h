#pragma once
// Writes 16-bit PCM WAV files (rendered mixes that people listen to and tests measure).

#include <filesystem>
#include <span>
#include <string>

namespace engine {

// `samples` interleaved by channel, full scale at ±1 (clamped beyond it).
// False with `error` set ("<file>: <what>") when the file cannot be written.
bool writeWavFile(const std::filesystem::path& file, std::span<const float> samples, int channels, int sampleRate,
                  std::string& error);

}  // namespace engine
