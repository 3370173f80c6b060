#pragma once
// The engine's front door for sounds that play once: audio events by path
// ("Impacts/Glass") and plain clips. Every request is written to a
// process-wide request log (what headless runs and tests read), then handed
// to the installed output. Until a device output exists none is installed, so
// requests are only recorded; installing one later (SDL, a WAV writer) changes
// no caller.

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/audio/audio_clip.h"

namespace engine {

// Where sounds go once requested. Called on the main thread only.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void playEvent(const std::string& eventPath, const glm::vec3& worldPosition) = 0;
    // volume 0..1
    virtual void playClip(const AudioClip& clip, const glm::vec3& worldPosition, float volume) = 0;
};

namespace audio {

// One recorded request.
struct Request {
    enum class Kind { Event, Clip };
    Kind kind = Kind::Event;
    std::string name;  // event path, or clip name
    glm::vec3 position{0.0f};
    float volume = 1.0f;
};

// Plays an audio event once at a world position. An empty path plays nothing.
void PlayOneShot(const std::string& eventPath, const glm::vec3& worldPosition);
// Plays a clip once at a world position.
void PlayClip(const AudioClip& clip, const glm::vec3& worldPosition, float volume = 1.0f);

// Replaces the output (nullptr: record only). Returns the one it replaced.
std::unique_ptr<AudioOutput> setOutput(std::unique_ptr<AudioOutput> output);
AudioOutput* output();

// The latest requests, oldest first. Only the newest kMaxRequests are kept, so
// a long run never grows it without bound.
inline constexpr std::size_t kMaxRequests = 1024;
const std::deque<Request>& requests();
void clearRequests();

}  // namespace audio
}  // namespace engine
