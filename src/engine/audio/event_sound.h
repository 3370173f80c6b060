#pragma once
// One playing instance of an audio event as a stream of mono samples: its
// voices (or, for an event with none, its clip) mixed at the event's volume
// and pitch for the parameter values it holds now.

#include <memory>
#include <vector>

#include "engine/audio/audio_event.h"

namespace engine {

class EventSound {
public:
    // `oneShot`: the sound frees itself once every voice has ended; a looping
    // event's sound plays until stopped.
    EventSound(std::shared_ptr<const AudioEventDescription> event, std::span<const float> values, bool oneShot,
               std::uint32_t seed, float volume = 1.0f);

    void setParameter(AudioParameterId id, float value);
    // Adds `frames` samples at `sampleRate` into `out` (which the caller clears).
    void render(float* out, int frames, int sampleRate);
    // A one-shot whose voices have all ended.
    bool finished() const;
    const AudioEventDescription& event() const { return *event_; }

private:
    std::shared_ptr<const AudioEventDescription> event_;
    std::vector<float> values_;
    std::vector<float> rises_;  // per parameter: its latest rise above 0 since the last block
    std::vector<VoiceRenderer> voices_;
    VoiceDescription clipVoice_;  // stands for the event's clip when it has no voices
    bool oneShot_;
    float volume_;
    double playedSeconds_ = 0.0;
};

}  // namespace engine
