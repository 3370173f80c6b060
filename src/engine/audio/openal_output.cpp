#include "engine/audio/openal_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/audio/audio_banks.h"
#include "engine/audio/sound_library_logs.h"
#include "engine/core/log.h"

namespace engine {

namespace {
constexpr int kBlockFrames = 256;
constexpr int kMaxBuffersPerVoice = 64;
// How far a real device's sources are kept ahead of the speaker: longer than
// the slowest frame we expect, short enough that parameter changes stay snappy.
constexpr double kDeviceAheadSeconds = 0.12;
// Ids of one-shots (playEvent, playClip) start here, above any id the service gives.
constexpr AudioInstanceId kFirstOneShot = 1ull << 63;

ALCdevice* dev(void* d) { return static_cast<ALCdevice*>(d); }

// The world is left-handed (+X right, +Y up, +Z forward) and OpenAL is
// right-handed: mirroring X keeps the left ear on the left.
glm::vec3 toAl(const glm::vec3& v) { return {-v.x, v.y, v.z}; }
}  // namespace

struct OpenAlOutput::Voice {
    ALuint source = 0;  // 0 while the device is lost
    glm::vec3 position{0.0f}, velocity{0.0f};
    std::unique_ptr<EventSound> sound;
    std::vector<ALuint> buffers;  // every buffer this voice owns
    std::vector<ALuint> free;     // those not queued
    std::string bus;
    float volume = 1.0f;
    bool ended = false;  // the sound has no more samples to queue
    bool held = false;   // on a bus at pitch 0 (a paused game): stopped where it is
};

namespace {
// The machine's default sound device.
class SystemSoundDevice : public SoundDeviceLink {
public:
    void* open(std::string& why) override {
        quietSoundLibraryLogs();
        ALCdevice* device = alcOpenDevice(nullptr);
        if (!device) {
            why = "no sound device could be opened";
            return nullptr;
        }
        // OpenAL Soft falls back to a device that plays to nowhere; it is no device.
        const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
        if (name && std::strcmp(name, "No Output") == 0) {
            alcCloseDevice(device);
            why = "the only sound device plays to nowhere";
            return nullptr;
        }
        return device;
    }
    bool connected(void* device) override {
        // Without the extension a lost device cannot be told from a quiet one.
        if (!alcIsExtensionPresent(dev(device), "ALC_EXT_disconnect")) return true;
        ALCint connected = ALC_TRUE;
        alcGetIntegerv(dev(device), ALC_CONNECTED, 1, &connected);
        return connected != ALC_FALSE;
    }
};
}  // namespace

std::unique_ptr<OpenAlOutput> OpenAlOutput::openDevice(std::string& why) {
    return openDevice(std::make_unique<SystemSoundDevice>(), why);
}

std::unique_ptr<OpenAlOutput> OpenAlOutput::openDevice(std::unique_ptr<SoundDeviceLink> link, std::string& why) {
    void* device = link->open(why);
    if (!device) return nullptr;
    std::unique_ptr<OpenAlOutput> out(new OpenAlOutput());
    const bool onRequest = link->rendersOnRequest();
    const int rate = link->sampleRate();
    out->link_ = std::move(link);
    if (!out->init(device, onRequest, rate, why)) return nullptr;
    return out;
}

std::unique_ptr<OpenAlOutput> OpenAlOutput::openLoopback(int sampleRate, std::string& why) {
    // The loopback needs no backend: keep the library from probing the
    // machine's sound servers when it is the first use of it.
    setenv("ALSOFT_DRIVERS", "null", 0);
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        why = "the OpenAL library has no loopback device";
        return nullptr;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice* device = open ? open(nullptr) : nullptr;
    if (!device) {
        why = "the loopback device could not be opened";
        return nullptr;
    }
    std::unique_ptr<OpenAlOutput> out(new OpenAlOutput());
    if (!out->init(device, true, sampleRate, why)) return nullptr;
    return out;
}

bool OpenAlOutput::init(void* device, bool loopback, int sampleRate, std::string& why) {
    device_ = device;
    loopback_ = loopback;
    std::vector<ALCint> attrs;
    if (loopback) {
        attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY,
                 sampleRate};
        renderSamples_ = alcGetProcAddress(dev(device), "alcRenderSamplesSOFT");
    }
    // Plain stereo panning: the same on every machine, and what a WAV file wants.
    attrs.insert(attrs.end(), {ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0});
    ALCcontext* context = alcCreateContext(dev(device), attrs.data());
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(dev(device));
        device_ = nullptr;
        why = "the sound device refused a context";
        return false;
    }
    context_ = context;
    ALCint rate = sampleRate;
    alcGetIntegerv(dev(device), ALC_FREQUENCY, 1, &rate);
    sampleRate_ = rate > 0 ? rate : 44100;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alSpeedOfSound(343.3f);
    alDopplerFactor(1.0f);
    block_.resize(kBlockFrames);
    return true;
}

OpenAlOutput::~OpenAlOutput() {
    releaseAll();
    if (context_) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(context_));
    }
    if (device_) alcCloseDevice(dev(device_));
}

void OpenAlOutput::releaseSource(Voice& v) {
    if (v.source == 0) return;
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    alDeleteSources(1, &v.source);
    alDeleteBuffers(static_cast<ALsizei>(v.buffers.size()), v.buffers.data());
    v.source = 0;
    v.buffers.clear();
    v.free.clear();
}

void OpenAlOutput::releaseAll() {
    if (context_)
        for (auto& [id, v] : voices_) releaseSource(*v);
    voices_.clear();
}

void OpenAlOutput::goSilent(const std::string& why) {
    if (link_) log::warning("[Audio] " + why + "; the game goes on silent until it is back");
    else log::warning("[Audio] " + why + "; the game goes on silent");
    // Events that run until stopped (engines, tyres) wait for the device to
    // come back; one-shots that were playing are over by then.
    for (auto it = voices_.begin(); it != voices_.end();) {
        releaseSource(*it->second);
        if (link_ && it->first < kFirstOneShot && !it->second->ended) ++it;
        else it = voices_.erase(it);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(dev(device_));
    context_ = nullptr;
    device_ = nullptr;
    renderSamples_ = nullptr;
    reopenIn_ = kReopenIntervalSeconds;
}

bool OpenAlOutput::createSource(Voice& v) {
    alGetError();
    alGenSources(1, &v.source);
    if (alGetError() != AL_NO_ERROR) {
        v.source = 0;
        return false;
    }
    const glm::vec3 p = toAl(v.position), velocity = toAl(v.velocity);
    alSource3f(v.source, AL_POSITION, p.x, p.y, p.z);
    alSource3f(v.source, AL_VELOCITY, velocity.x, velocity.y, velocity.z);
    alSourcef(v.source, AL_REFERENCE_DISTANCE, 4.0f);
    alSourcef(v.source, AL_MAX_DISTANCE, 400.0f);
    alSourcef(v.source, AL_ROLLOFF_FACTOR, 1.0f);
    applyGainAndPitch(v);
    return true;
}

void OpenAlOutput::startSound(AudioInstanceId id, std::unique_ptr<EventSound> sound, const glm::vec3& position,
                              float volume) {
    const bool lost = !device_;
    // With no device and none to come back, nothing is kept; a one-shot
    // started while the device is lost would be over before it returns.
    if (lost && (!link_ || id >= kFirstOneShot)) return;
    auto v = std::make_unique<Voice>();
    v->bus = sound->event().bus;
    v->volume = volume;
    v->sound = std::move(sound);
    v->position = position;
    if (!lost && !createSource(*v)) return;  // out of sources: this sound is dropped
    if (auto old = voices_.find(id); old != voices_.end()) stopEvent(id);
    voices_[id] = std::move(v);
}

void OpenAlOutput::applyGainAndPitch(Voice& v) {
    if (v.source == 0) return;
    const auto it = buses_.find(v.bus);
    const Bus bus = it == buses_.end() ? Bus{} : it->second;
    alSourcef(v.source, AL_GAIN, v.volume * bus.volume);
    // A bus at pitch 0 is a stopped clock: its sources pause where they are
    // (OpenAL takes no zero pitch) and go on from there when time runs again.
    v.held = !(bus.pitch > 0.0f);
    if (v.held) {
        alSourcePause(v.source);
        return;
    }
    alSourcef(v.source, AL_PITCH, std::max(bus.pitch, 0.01f));
}

void OpenAlOutput::playEvent(const std::string& eventPath, const glm::vec3& worldPosition) {
    playEventAt(eventPath, worldPosition, 1.0f);
}

void OpenAlOutput::playEventAt(const std::string& eventPath, const glm::vec3& worldPosition, float volume) {
    auto event = findAudioEvent(eventPath);
    if (!event) return;  // the caller reports unknown paths
    const auto values = event->defaultValues();
    startSound(nextOneShot_++, std::make_unique<EventSound>(event, values, true, seed_++, volume), worldPosition, 1.0f);
}

void OpenAlOutput::playClip(const AudioClip& clip, const glm::vec3& worldPosition, float volume) {
    auto event = std::make_shared<AudioEventDescription>();
    event->path = "clip:" + clip.name;
    event->clipData = std::make_shared<AudioClip>(clip);
    startSound(nextOneShot_++, std::make_unique<EventSound>(event, std::span<const float>{}, true, seed_++), worldPosition,
               volume);
}

void OpenAlOutput::startEvent(AudioInstanceId id, const AudioEventDescription& event, const glm::vec3& worldPosition,
                              std::span<const float> values) {
    // The bank's copy outlives this call; a copy is made for events built in place.
    auto shared = findAudioEvent(event.path);
    if (!shared || shared.get() != &event) shared = std::make_shared<AudioEventDescription>(event);
    startSound(id, std::make_unique<EventSound>(shared, values, !event.loop && event.voices.empty(), seed_++),
               worldPosition, 1.0f);
}

void OpenAlOutput::stopEvent(AudioInstanceId id) {
    const auto it = voices_.find(id);
    if (it == voices_.end()) return;
    if (context_) releaseSource(*it->second);
    voices_.erase(it);
}

void OpenAlOutput::setEventParameter(AudioInstanceId id, AudioParameterId parameter, float value) {
    const auto it = voices_.find(id);
    if (it != voices_.end()) it->second->sound->setParameter(parameter, value);
}

void OpenAlOutput::moveEvent(AudioInstanceId id, const glm::vec3& worldPosition, const glm::vec3& worldVelocity) {
    const auto it = voices_.find(id);
    if (it == voices_.end()) return;
    it->second->position = worldPosition;
    it->second->velocity = worldVelocity;
    if (it->second->source == 0) return;
    const glm::vec3 p = toAl(worldPosition), velocity = toAl(worldVelocity);
    alSource3f(it->second->source, AL_POSITION, p.x, p.y, p.z);
    alSource3f(it->second->source, AL_VELOCITY, velocity.x, velocity.y, velocity.z);
}

void OpenAlOutput::setListener(const glm::vec3& worldPosition, const glm::vec3& worldForward,
                               const glm::vec3& worldUp, const glm::vec3& worldVelocity) {
    listener_ = {worldPosition, worldForward, worldUp, worldVelocity};
    if (!device_) return;
    const glm::vec3 p = toAl(worldPosition), forward = toAl(worldForward), up = toAl(worldUp),
                    velocity = toAl(worldVelocity);
    const ALfloat orientation[6] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
    alListener3f(AL_POSITION, p.x, p.y, p.z);
    alListener3f(AL_VELOCITY, velocity.x, velocity.y, velocity.z);
    alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlOutput::setBus(const std::string& busPath, float volume, float pitch) {
    buses_[busPath] = {volume, pitch};
    if (!device_) return;
    for (auto& [id, v] : voices_)
        if (v->bus == busPath) applyGainAndPitch(*v);
}

void OpenAlOutput::stream(double aheadSeconds) {
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = *it->second;
        if (v.held) {
            ++it;
            continue;
        }
        ALint processed = 0, queued = 0, offset = 0, state = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0) {
            ALuint b = 0;
            alSourceUnqueueBuffers(v.source, 1, &b);
            v.free.push_back(b);
        }
        alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(v.source, AL_SAMPLE_OFFSET, &offset);
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (v.ended && queued == 0) {
            const AudioInstanceId id = it->first;
            ++it;
            stopEvent(id);
            continue;
        }
        ALfloat pitch = 1.0f;
        alGetSourcef(v.source, AL_PITCH, &pitch);
        // Doppler can speed a source up a little beyond its pitch.
        const double need = aheadSeconds * sampleRate_ * std::max(1.0f, pitch) * 1.25 + kBlockFrames;
        double ahead = static_cast<double>(queued) * kBlockFrames - offset;
        while (!v.ended && ahead < need) {
            if (v.free.empty()) {
                if (static_cast<int>(v.buffers.size()) >= kMaxBuffersPerVoice) break;
                ALuint b = 0;
                alGenBuffers(1, &b);
                v.buffers.push_back(b);
                v.free.push_back(b);
            }
            std::fill(block_.begin(), block_.end(), 0.0f);
            v.sound->render(block_.data(), kBlockFrames, sampleRate_);
            const ALuint b = v.free.back();
            v.free.pop_back();
            alBufferData(b, AL_FORMAT_MONO_FLOAT32, block_.data(), kBlockFrames * static_cast<ALsizei>(sizeof(float)),
                         sampleRate_);
            alSourceQueueBuffers(v.source, 1, &b);
            ahead += kBlockFrames;
            if (v.sound->finished()) v.ended = true;
        }
        if (state != AL_PLAYING && ahead > 0) alSourcePlay(v.source);
        ++it;
    }
}

void OpenAlOutput::update(float realDeltaTime) {
    if (link_) watchDevice(realDeltaTime);
    if (!device_ || loopback_) return;
    stream(std::max<double>(kDeviceAheadSeconds, 2.0 * realDeltaTime));
}

void OpenAlOutput::watchDevice(float realDeltaTime) {
    if (device_) {
        if (!link_->connected(device_)) goSilent("the sound device was disconnected");
        return;
    }
    reopenIn_ -= std::isfinite(realDeltaTime) ? std::max(realDeltaTime, 0.0f) : 0.0f;
    if (reopenIn_ > 0.0f) return;
    reopenIn_ = kReopenIntervalSeconds;
    if (reopen()) log::info("[Audio] the sound device is back");
}

bool OpenAlOutput::reopen() {
    std::string why;
    void* device = link_->open(why);
    if (!device) return false;
    if (!init(device, link_->rendersOnRequest(), link_->sampleRate(), why)) return false;
    setListener(listener_.position, listener_.forward, listener_.up, listener_.velocity);
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = *it->second;
        v.ended = false;
        if (createSource(v)) ++it;
        else it = voices_.erase(it);
    }
    return true;
}

void OpenAlOutput::render(float* stereo, int frames) {
    if (!device_ || !loopback_ || !renderSamples_ || frames <= 0) {
        if (frames > 0) std::fill(stereo, stereo + 2 * frames, 0.0f);
        return;
    }
    // Sources are filled in steps no longer than a few blocks, so a parameter
    // written before this call is heard within the same rendered stretch.
    stream(static_cast<double>(frames) / sampleRate_);
    reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderSamples_)(dev(device_), stereo, frames);
}

}  // namespace engine
