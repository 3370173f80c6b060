#pragma once
// The audio output on OpenAL Soft: every playing event is a 3D source that
// our synthesised samples stream into, so distance, panning to the listener
// and Doppler come from the library. Buses scale their sources' gain and
// pitch; the device's output limiter keeps a loud mix from clipping.
//
// Two ways to open it: on the sound device (the game in a window), or on the
// loopback device, which plays nothing and renders the mix on request at any
// pace (headless runs writing a WAV file, tests). A device that disappears
// while the game runs turns the output silent, never takes the game down, and
// is looked for again every few seconds; the events still running when it
// comes back (engines, tyres) are heard again.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/audio_service.h"
#include "engine/audio/event_sound.h"

namespace engine {

// How the output reaches a device that can come and go: the machine's sound
// device, or a stand-in in tests.
class SoundDeviceLink {
public:
    virtual ~SoundDeviceLink() = default;
    // An opened ALCdevice, or null with `why` set.
    virtual void* open(std::string& why) = 0;
    // False once the device has gone (unplugged, its server stopped).
    virtual bool connected(void* device) = 0;
    // True when the device opened is a loopback device, mixed by render().
    virtual bool rendersOnRequest() const { return false; }
    virtual int sampleRate() const { return 0; }
};

class OpenAlOutput : public AudioOutput {
public:
    // How long a lost device is left alone between attempts to open it again:
    // probing the machine's sound system is not free, and a device does not
    // come back many times a second.
    static constexpr float kReopenIntervalSeconds = 2.0f;

    // Null, with `why` set, when there is no sound device.
    static std::unique_ptr<OpenAlOutput> openDevice(std::string& why);
    // The same through any link; the output keeps it to reopen a lost device.
    static std::unique_ptr<OpenAlOutput> openDevice(std::unique_ptr<SoundDeviceLink> link, std::string& why);
    // Null, with `why` set, when the library lacks the loopback extension.
    static std::unique_ptr<OpenAlOutput> openLoopback(int sampleRate, std::string& why);
    ~OpenAlOutput() override;

    // Loopback only: streams every voice ahead and mixes `frames` stereo
    // frames, interleaved left/right, into `stereo`.
    void render(float* stereo, int frames);
    int sampleRate() const { return sampleRate_; }
    bool loopback() const { return loopback_; }
    bool silent() const { return device_ == nullptr; }
    std::size_t voiceCount() const { return voices_.size(); }

    void playEvent(const std::string& eventPath, const glm::vec3& worldPosition) override;
    void playEventAt(const std::string& eventPath, const glm::vec3& worldPosition, float volume) override;
    void playClip(const AudioClip& clip, const glm::vec3& worldPosition, float volume) override;
    void startEvent(AudioInstanceId id, const AudioEventDescription& event, const glm::vec3& worldPosition,
                    std::span<const float> values) override;
    void stopEvent(AudioInstanceId id) override;
    void setEventParameter(AudioInstanceId id, AudioParameterId parameter, float value) override;
    void moveEvent(AudioInstanceId id, const glm::vec3& worldPosition, const glm::vec3& velocity) override;
    void setListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up,
                     const glm::vec3& velocity) override;
    void setBus(const std::string& busPath, float volume, float pitch) override;
    void update(float realDeltaTime) override;

private:
    struct Voice;
    OpenAlOutput() = default;
    bool init(void* device, bool loopback, int sampleRate, std::string& why);
    bool createSource(Voice& v);
    void releaseSource(Voice& v);
    // The device's state, once a frame: notices a lost device, and looks for it again.
    void watchDevice(float realDeltaTime);
    bool reopen();
    void startSound(AudioInstanceId id, std::unique_ptr<EventSound> sound, const glm::vec3& position, float volume);
    void applyGainAndPitch(Voice& v);
    // Keeps at least `aheadFrames` of samples queued on every source.
    void stream(double aheadSeconds);
    void goSilent(const std::string& why);
    void releaseAll();

    std::unique_ptr<SoundDeviceLink> link_;  // null: a device that cannot come back
    float reopenIn_ = 0.0f;                  // seconds to the next attempt while lost
    struct Listener {
        glm::vec3 position{0.0f}, forward{0, 0, 1}, up{0, 1, 0}, velocity{0.0f};
    } listener_;
    void* device_ = nullptr;   // ALCdevice
    void* context_ = nullptr;  // ALCcontext
    void* renderSamples_ = nullptr;  // the loopback's render function
    bool loopback_ = false;
    int sampleRate_ = 44100;
    std::uint32_t seed_ = 1;
    AudioInstanceId nextOneShot_ = 1ull << 63;  // kFirstOneShot: above any id the service gives
    std::map<AudioInstanceId, std::unique_ptr<Voice>> voices_;
    struct Bus {
        float volume = 1.0f, pitch = 1.0f;
    };
    std::map<std::string, Bus> buses_;
    std::vector<float> block_;
};

}  // namespace engine
