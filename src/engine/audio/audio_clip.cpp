/*
 * Parses WAV bytes into clips and caches them as one list per folder. A request for a folder
 * returns the cached list, or reads the folder's files in sorted order, drops the ones that fail
 * and stores the rest. The cache key includes the asset root, so two roots never mix, and files
 * changed on disk go unnoticed until the cache is cleared.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace engine {

// Counts frames, not samples: 88200 stereo samples at 44100 frames per second are 44100 frames, or
// 1 second.
float AudioClip::length() const {
    return sampleRate > 0 ? static_cast<float>(frameCount()) / static_cast<float>(sampleRate) : 0.0f;
}

namespace {

// Assembles bytes by hand, so neither host byte order nor alignment matters: 44 AC 00 00 in hex
// gives 44100.
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

std::shared_ptr<AudioClip> loadWavFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return nullptr;
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto fail = [&](const char* what) {
        error = file.string() + ": " + what;
        return nullptr;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a WAV file");

    int channels = 0, rate = 0, bits = 0, format = 0;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    // Chunks are walked, not assumed in place: writers put "LIST" and others before "data".
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const unsigned char* chunk = bytes.data() + at;
        const std::size_t size = le32(chunk + 4);
        const std::size_t body = at + 8;
        // Cannot underflow, as the loop condition guarantees body <= bytes.size(). A chunk that
        // claims 1000 bytes with 600 left gets 600.
        const std::size_t available = std::min(size, bytes.size() - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The last field read, the bit depth, ends 16 bytes into the chunk body.
            if (available < 16) return fail("format chunk too short");
            format = le16(chunk + 8);
            channels = le16(chunk + 10);
            rate = static_cast<int>(le32(chunk + 12));
            bits = le16(chunk + 22);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = available;  // a truncated file keeps what it has
        }
        // Steps by the stated size, so a cut-off chunk ends the walk; a size of 5 advances 6.
        at = body + size + (size & 1u);  // chunks are padded to even sizes
    }
    // Checked after the walk, so the format chunk may come before or after the data.
    if (format == 0) return fail("no format chunk");
    if (format != 1 || bits != 16) return fail("only 16-bit PCM is supported");
    if (channels < 1 || channels > 2 || rate <= 0) return fail("unsupported channel count or sample rate");
    if (!data) return fail("no data chunk");

    auto clip = std::make_shared<AudioClip>();
    clip->name = file.stem().string();
    clip->sampleRate = rate;
    clip->channels = channels;
    // The division drops an incomplete last frame: 10 stereo bytes give 2 frames, and 2 bytes are
    // left out.
    const std::size_t frames = dataSize / (2u * static_cast<std::size_t>(channels));
    clip->samples.resize(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = static_cast<std::int16_t>(le16(data + 2 * i));
    return clip;
}

namespace {
std::map<std::filesystem::path, std::vector<AudioClipPtr>>& clipCache() {
    static std::map<std::filesystem::path, std::vector<AudioClipPtr>> cache;
    return cache;
}
}  // namespace

std::vector<AudioClipPtr> audioClipsInFolder(const std::string& folder) {
    const std::filesystem::path dir = resources().root() / "audio" / folder;
    auto& cache = clipCache();
    if (auto it = cache.find(dir); it != cache.end()) return it->second;

    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".wav") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());

    std::vector<AudioClipPtr> clips;
    for (const auto& file : files) {
        std::string error;
        if (auto clip = loadWavFile(file, error)) clips.push_back(std::move(clip));
        else log::error("Audio clip skipped: " + error);
    }
    // An empty result is stored too, so a missing folder is not scanned again. Callers get their
    // own list of shared clips.
    cache[dir] = clips;
    return clips;
}

void clearAudioClipCache() { clipCache().clear(); }

}  // namespace engine
