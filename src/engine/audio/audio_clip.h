#pragma once
// Sound clips read from WAV files under the asset folder:
//   audio/FOLDER/NAME.wav   one clip, named NAME
// Only uncompressed 16-bit PCM is read (mono or stereo, any rate); anything
// else is logged and skipped. Clips are loaded once per folder and shared.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;                   // file name without ".wav"
    int sampleRate = 0;                 // frames per second
    int channels = 0;                   // 1 mono, 2 stereo
    std::vector<std::int16_t> samples;  // interleaved by channel

    std::size_t frameCount() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    float length() const;  // seconds
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Reads one WAV file; nullptr with `error` set ("<file>: <what>") when it is
// missing or not 16-bit PCM.
std::shared_ptr<AudioClip> loadWavFile(const std::filesystem::path& file, std::string& error);

// Every readable clip of audio/FOLDER/ under the asset root, ordered by file
// name (the same on every platform). A missing folder gives no clip and no
// message; a broken file is logged once and left out.
std::vector<AudioClipPtr> audioClipsInFolder(const std::string& folder);
// Forgets the loaded folders (tests that change the asset root).
void clearAudioClipCache();

}  // namespace engine
