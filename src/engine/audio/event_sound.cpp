/*
 * Turns one audio event into blocks of mono samples. Parameter writes between blocks land in
 * values_ and rises_; render passes both to the voices, scales their sum and adds it to the
 * caller's buffer. Time advances only by rendering, so finished() changes only after render calls.
 */
#include "engine/audio/event_sound.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// A one-shot made only of voices that never end still has to free its source.
constexpr double kLongestOneShot = 10.0;
}

EventSound::EventSound(std::shared_ptr<const AudioEventDescription> event, std::span<const float> values,
                       bool oneShot, std::uint32_t seed, float volume)
    : event_(std::move(event)), values_(values.begin(), values.end()), oneShot_(oneShot),
      volume_(std::clamp(volume, 0.0f, 1.0f)) {
    // setParameter indexes values_ by parameter position, so the sizes must match: two values for
    // three parameters are dropped for the defaults.
    if (values_.size() != event_->parameters.size()) values_ = event_->defaultValues();
    rises_.assign(values_.size(), 0.0f);
    if (event_->voices.empty() && event_->clipData) {
        clipVoice_.type = "clip";
        clipVoice_.clipData = event_->clipData;
        clipVoice_.loop = event_->loop;
        voices_.emplace_back(clipVoice_, seed);
        return;
    }
    voices_.reserve(event_->voices.size());
    // Voices get different seeds: seed, seed + 7919, seed + 15838 and so on, wrapping as unsigned.
    for (std::size_t i = 0; i < event_->voices.size(); ++i)
        voices_.emplace_back(event_->voices[i], seed + static_cast<std::uint32_t>(i) * 7919u);
}

void EventSound::setParameter(AudioParameterId id, float value) {
    const int i = event_->parameterIndex(id);
    // One value that is no number would turn every sample of the mix into one.
    if (i < 0 || std::isnan(value)) return;
    const auto k = static_cast<std::size_t>(i);
    // Keeps a short pulse: 0 to 0.8 and back to 0 within one block still leaves 0.8 here.
    if (value > 0.0f && values_[k] <= 0.0f) rises_[k] = value;
    values_[k] = value;
}

void EventSound::render(float* out, int frames, int sampleRate) {
    std::vector<float> mix(static_cast<std::size_t>(frames), 0.0f);
    const float pitch = event_->pitchFor(values_);
    for (auto& v : voices_) v.render(values_, rises_, pitch, mix.data(), frames, sampleRate);
    std::fill(rises_.begin(), rises_.end(), 0.0f);
    const float gain = event_->volumeFor(values_) * volume_;
    for (int i = 0; i < frames; ++i) out[i] += mix[static_cast<std::size_t>(i)] * gain;
    playedSeconds_ += static_cast<double>(frames) / sampleRate;
}

bool EventSound::finished() const {
    if (!oneShot_) return false;
    if (playedSeconds_ >= kLongestOneShot) return true;
    // all_of is true for an empty list, so a one-shot with neither voices nor clip counts as
    // finished at once.
    return std::all_of(voices_.begin(), voices_.end(), [](const VoiceRenderer& v) { return v.finished(); });
}

}  // namespace engine
