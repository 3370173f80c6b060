#pragma once
// The engine's front door for sounds: audio events by path that play once
// ("Impacts/Glass"), plain clips, and event instances that an emitter starts,
// steers through parameters and stops (AudioEventEmitter). Every request is
// written to a process-wide request log (what headless runs and tests read),
// then handed to the installed output: OpenAlOutput on the sound device or its
// loopback (a WAV file, tests). With none installed (no device, most tests)
// requests are only recorded, and no caller can tell the difference.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>

#include <glm/glm.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_event.h"

namespace engine {

using AudioInstanceId = std::uint64_t;  // one started event; 0: none

// Where sounds go once requested. Called on the main thread only.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void playEvent(const std::string& eventPath, const glm::vec3& worldPosition) = 0;
    // volume 0..1
    virtual void playClip(const AudioClip& clip, const glm::vec3& worldPosition, float volume) = 0;

    // Event instances. Outputs that play only one-shots may leave these out.
    // `values` are the event's parameter values in declaration order.
    virtual void startEvent(AudioInstanceId, const AudioEventDescription&, const glm::vec3& /*worldPosition*/,
                            std::span<const float> /*values*/) {}
    virtual void stopEvent(AudioInstanceId) {}
    virtual void setEventParameter(AudioInstanceId, AudioParameterId, float /*value*/) {}

    // A one-shot at a volume (0..1); outputs without volumes play it as playEvent.
    virtual void playEventAt(const std::string& eventPath, const glm::vec3& worldPosition, float /*volume*/) {
        playEvent(eventPath, worldPosition);
    }
    // Where a playing instance is now, and how fast it moves (for Doppler).
    virtual void moveEvent(AudioInstanceId, const glm::vec3& /*worldPosition*/, const glm::vec3& /*velocity*/) {}
    virtual void setListener(const glm::vec3& /*position*/, const glm::vec3& /*forward*/, const glm::vec3& /*up*/,
                             const glm::vec3& /*velocity*/) {}
    // Volume and pitch of a mixer bus; every event names its bus.
    virtual void setBus(const std::string& /*busPath*/, float /*volume*/, float /*pitch*/) {}
    // Once per frame with the frame's real time: streams the voices ahead.
    virtual void update(float /*realDeltaTime*/) {}
};

namespace audio {

// One recorded request.
struct Request {
    enum class Kind {
        Event,      // a one-shot event
        Clip,       // a one-shot clip
        Start,      // an event instance started
        Stop,       // an event instance stopped
        Parameter,  // a parameter of an event instance written
    };
    Kind kind = Kind::Event;
    std::string name;  // event path, or clip name
    glm::vec3 position{0.0f};
    float volume = 1.0f;           // 0..1; for Start the event's volume at its parameter values
    AudioInstanceId instance = 0;  // Start, Stop, Parameter
    std::string parameter;         // Parameter: its name
    float value = 0.0f;            // Parameter: the value taken (clamped to the parameter's range)
};

// Plays an audio event once at a world position. An empty path plays nothing.
void PlayOneShot(const std::string& eventPath, const glm::vec3& worldPosition);
// The same at a volume (0..1), recorded with it.
void PlayOneShot(const std::string& eventPath, const glm::vec3& worldPosition, float volume);
// Plays a clip once at a world position.
void PlayClip(const AudioClip& clip, const glm::vec3& worldPosition, float volume = 1.0f);

// Event instances, for emitters. The instance id is new for every start.
AudioInstanceId startEvent(const AudioEventDescription& event, const glm::vec3& worldPosition,
                           std::span<const float> values);
void stopEvent(AudioInstanceId instance, const AudioEventDescription& event, const glm::vec3& worldPosition);
// `value` as the emitter now holds it; instance 0: written while not playing
// (recorded, and handed to the output with the next start).
void setEventParameter(AudioInstanceId instance, const AudioEventDescription& event,
                       const AudioParameterDescription& parameter, float value, const glm::vec3& worldPosition);

// Follows a playing instance (not recorded: it changes every frame).
void moveEvent(AudioInstanceId instance, const glm::vec3& worldPosition, const glm::vec3& velocity);
// The ear: where it is, where it looks, and how fast it moves.
void setListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up, const glm::vec3& velocity);

// Mixer buses by path ("bus:/Game"), volume 1 and pitch 1 until set. The values
// hold across outputs: one installed later gets them.
void setBusPitch(const std::string& busPath, float pitch);
void setBusVolume(const std::string& busPath, float volume);
float busPitch(const std::string& busPath);
float busVolume(const std::string& busPath);
void resetBuses();

// Hands the frame's real time to the output (streaming, device checks).
void update(float realDeltaTime);

// Replaces the output (nullptr: record only). Returns the one it replaced.
std::unique_ptr<AudioOutput> setOutput(std::unique_ptr<AudioOutput> output);
AudioOutput* output();

// The latest requests, oldest first. Only the newest kMaxRequests are kept, so
// a long run never grows it without bound.
inline constexpr std::size_t kMaxRequests = 1024;
const std::deque<Request>& requests();
void clearRequests();
// Whether requests are logged (they are by default); returns the previous
// setting. A run that nobody inspects (the headless race) turns the log off,
// so the sounds' parameters, written for every car every frame, cost nothing
// while no output plays them.
bool keepRequests(bool keep);
bool keepsRequests();
// Keeps the log off for as long as it lives, then puts the setting back.
class RequestLogOff {
public:
    RequestLogOff() : was_(keepRequests(false)) {}
    ~RequestLogOff() { keepRequests(was_); }
    RequestLogOff(const RequestLogOff&) = delete;
    RequestLogOff& operator=(const RequestLogOff&) = delete;

private:
    bool was_;
};

}  // namespace audio
}  // namespace engine
