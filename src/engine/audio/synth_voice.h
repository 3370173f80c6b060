#pragma once
// The voices an audio event plays, described in its bank, and their sample
// generators. We ship no recordings of engines or tyres, so most voices are
// synthesised from the event's parameters:
//
//   "engine"  firing-order harmonics: fundamental = rpm / 60 * cylinders / 2;
//             load opens the upper harmonics and the intake noise, negative
//             load (engine braking) adds a crackle of misfires
//   "tone"    a sine with vibrato (tyre squeal, turbo whistle)
//   "noise"   band-passed noise (centre in Hz, width in octaves), optionally broken into grains (gravel crunch,
//             blow-off hiss, wind, scrapes)
//   "clip"    a WAV clip from the bank's folders (the recorded hits)
//
// Every voice has a gain and a pitch factor, each multiplied by curves of the
// event's parameters ("gainBy", "pitchBy"). A voice with a "trigger" parameter
// is silent until that parameter rises above 0, then sounds once with the
// value as its amplitude (backfire pops, blow-offs). A voice with a "decay"
// fades out from its start (or trigger); one with a "duration" ends there.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/animation_curve.h"
#include "engine/core/reflection.h"

namespace engine {

struct AudioEventDescription;

struct VoiceCurve {
    std::string parameter;
    AnimationCurve curve;
    int index = -1;  // into the event's parameters, set when the bank is read

    void reflect(Fields& f) {
        f("parameter", parameter);
        f("curve", curve);
    }
};

struct VoiceDescription {
    std::string type;               // "engine", "tone", "noise", "clip"
    float gain = 1.0f;              // 0..1 before gainBy
    float frequency = 440.0f;       // tone: Hz; noise: band centre in Hz
    float bandwidth = 1.0f;         // noise: band width in octaves
    float vibratoRate = 0.0f;       // tone: Hz
    float vibratoDepth = 0.0f;      // tone: fraction of the frequency
    float grains = 0.0f;            // noise: grains per second; 0 is steady noise
    int cylinders = 4;              // engine
    std::string rpmParameter = "RPM";    // engine
    std::string loadParameter = "Load";  // engine
    float intakeNoise = 0.15f;      // engine: noise gain at full load
    std::string trigger;            // parameter whose rise above 0 sounds the voice once
    float decay = 0.0f;             // seconds to fall by 60 dB; 0 holds
    float duration = 0.0f;          // seconds; 0 plays as long as the event
    std::string clip;               // clip: "FOLDER/NAME"
    bool loop = false;              // clip
    std::vector<VoiceCurve> gainBy;
    std::vector<VoiceCurve> pitchBy;

    int rpmIndex = -1, loadIndex = -1, triggerIndex = -1;  // set when the bank is read
    AudioClipPtr clipData;

    void reflect(Fields& f) {
        f("type", type);
        f("gain", gain);
        f("frequency", frequency);
        f("bandwidth", bandwidth);
        f("vibratoRate", vibratoRate);
        f("vibratoDepth", vibratoDepth);
        f("grains", grains);
        f("cylinders", cylinders);
        f("rpmParameter", rpmParameter);
        f("loadParameter", loadParameter);
        f("intakeNoise", intakeNoise);
        f("trigger", trigger);
        f("decay", decay);
        f("duration", duration);
        f("clip", clip);
        f("loop", loop);
        f("gainBy", gainBy);
        f("pitchBy", pitchBy);
    }

    // Whether the voice can end by itself (so a one-shot event may free itself).
    bool ends() const { return decay > 0.0f || duration > 0.0f || (type == "clip" && !loop) || !trigger.empty(); }
};

// The running state of one voice of one event instance.
class VoiceRenderer {
public:
    VoiceRenderer(const VoiceDescription& voice, std::uint32_t seed);
    // Adds `frames` mono samples at `sampleRate` into `out`, for parameter
    // values in the event's declaration order and the event's own pitch factor.
    // `rises` holds, per parameter, the value of its latest rise above 0 since
    // the last block (0 for none): a trigger raised and put back within one
    // frame is still heard.
    void render(const std::vector<float>& values, const std::vector<float>& rises, float eventPitch, float* out,
                int frames, int sampleRate);
    // True once the voice can make no more sound.
    bool finished() const { return finished_; }

private:
    float noise();
    float factor(const std::vector<VoiceCurve>& curves, const std::vector<float>& values) const;
    void renderEngine(const std::vector<float>& values, float pitch, float gain, float* out, int frames, int rate);
    void renderTone(float pitch, float gain, float* out, int frames, int rate);
    void renderNoise(float pitch, float gain, float* out, int frames, int rate);
    void renderClip(float pitch, float gain, float* out, int frames, int rate);
    int nextGrainWait(int rate);

    const VoiceDescription& voice_;
    std::uint32_t rng_;
    double phase_ = 0.0, crankPhase_ = 0.0, clipPos_ = 0.0;
    float vibratoPhase_ = 0.0f;
    int grainWait_ = 0;               // samples to the next grain; 0: draw it
    float lastGain_ = 0.0f;
    bool gainStarted_ = false;
    float band1_ = 0.0f, band2_ = 0.0f;  // band-pass state
    float grainEnv_ = 0.0f, popEnv_ = 0.0f, intakeLow_ = 0.0f;
    double age_ = 0.0;                // seconds since start or trigger
    float envelope_ = 1.0f;
    float triggerAmp_ = 0.0f;
    bool armed_ = false;              // a trigger voice sounds only after a rise
    bool finished_ = false;
};

}  // namespace engine
