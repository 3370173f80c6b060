#include "engine/audio/synth_voice.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr int kEngineHarmonics = 12;
// ln(1000): an exponential that falls by 60 dB over `decay` seconds.
constexpr float kSixtyDb = 6.9077553f;

// sin(2 pi x) for x in [0, 1), within 2e-4 (-74 dB) of the exact one: the per-sample
// sines of tones and the engine's throb would otherwise cost more than the mix.
float sinTurn(double x) {
    float t = static_cast<float>(x) - 0.5f;  // sin(2 pi x) = -sin(2 pi t)
    const float y = 6.2831853f * t;
    const float y2 = y * y;
    // The Taylor series to the 11th power, on [-pi, pi].
    const float s = y * (1.0f + y2 * (-0.16666667f + y2 * (0.0083333310f + y2 * (-0.00019840874f +
                    y2 * (2.7525562e-06f + y2 * -2.3889859e-08f)))));
    return -s;
}

float valueAt(const std::vector<float>& values, int index) {
    return index >= 0 && index < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(index)] : 0.0f;
}
}  // namespace

VoiceRenderer::VoiceRenderer(const VoiceDescription& voice, std::uint32_t seed)
    : voice_(voice), rng_(seed * 2654435761u + 1u) {
    armed_ = voice.trigger.empty();
}

float VoiceRenderer::noise() {
    // xorshift: cheap, and the same run after run for a seed.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_) * (2.0f / 4294967295.0f) - 1.0f;
}

float VoiceRenderer::factor(const std::vector<VoiceCurve>& curves, const std::vector<float>& values) const {
    float f = 1.0f;
    for (const auto& c : curves)
        if (c.index >= 0) f *= c.curve.evaluate(valueAt(values, c.index));
    return f;
}

void VoiceRenderer::render(const std::vector<float>& values, const std::vector<float>& rises, float eventPitch,
                           float* out, int frames, int sampleRate) {
    if (finished_ || frames <= 0 || sampleRate <= 0) return;
    if (!voice_.trigger.empty()) {
        const float t = valueAt(rises, voice_.triggerIndex);
        if (t > 0.0f) {
            armed_ = true;
            triggerAmp_ = std::min(t, 1.0f);
            age_ = 0.0;
            envelope_ = 1.0f;
            phase_ = 0.0;
            clipPos_ = 0.0;
        }
        if (!armed_) return;
    }
    const float pitch = std::max(0.0f, eventPitch * factor(voice_.pitchBy, values));
    float gain = std::clamp(voice_.gain * factor(voice_.gainBy, values), 0.0f, 1.0f);
    if (!voice_.trigger.empty()) gain *= triggerAmp_;
    if (voice_.decay > 0.0f) {
        gain *= envelope_;
        envelope_ *= std::exp(-kSixtyDb * static_cast<float>(frames) / (voice_.decay * static_cast<float>(sampleRate)));
    }
    if (!gainStarted_) {
        lastGain_ = gain;
        gainStarted_ = true;
    }

    // A voice faded to nothing costs nothing; its phases need not go on.
    if (gain == 0.0f && lastGain_ == 0.0f) {
        age_ += static_cast<double>(frames) / sampleRate;
        return;
    }
    if (voice_.type == "engine") renderEngine(values, pitch, gain, out, frames, sampleRate);
    else if (voice_.type == "tone") renderTone(pitch, gain, out, frames, sampleRate);
    else if (voice_.type == "noise") renderNoise(pitch, gain, out, frames, sampleRate);
    else if (voice_.type == "clip") renderClip(pitch, gain, out, frames, sampleRate);
    lastGain_ = gain;

    age_ += static_cast<double>(frames) / sampleRate;
    const bool decayed = voice_.decay > 0.0f && envelope_ < 1e-3f;
    const bool timedOut = voice_.duration > 0.0f && age_ >= voice_.duration;
    if (decayed || timedOut) {
        if (voice_.trigger.empty()) finished_ = true;
        else armed_ = false;  // a trigger voice waits for the next rise
    }
}

// Gains move linearly across a block: a step between blocks would click.
#define SANDBOX_RAMP(i, frames) (lastGain_ + rampStep * static_cast<float>(i))

void VoiceRenderer::renderEngine(const std::vector<float>& values, float pitch, float gain, float* out, int frames,
                                 int rate) {
    const float rampStep = (gain - lastGain_) / static_cast<float>(frames);
    const float rpm = std::max(0.0f, valueAt(values, voice_.rpmIndex));
    const float load = std::clamp(voice_.loadIndex >= 0 ? valueAt(values, voice_.loadIndex) : 1.0f, -1.0f, 1.0f);
    const float drive = std::max(load, 0.0f);
    const float braking = std::max(-load, 0.0f);
    const int cylinders = std::max(1, voice_.cylinders);
    const double crank = rpm / 60.0 * pitch;            // crank revolutions per second
    const double firing = crank * cylinders * 0.5;      // a four-stroke fires every cylinder each second turn
    // The fundamental stays the loudest; load flattens the roll-off, so a
    // working engine is brighter than one idling or coasting.
    const float rollOff = 2.0f - 1.1f * drive;
    float amp[kEngineHarmonics];
    float sum = 0.0f;
    const double nyquist = rate * 0.45;
    for (int k = 0; k < kEngineHarmonics; ++k) {
        amp[k] = (firing * (k + 1) < nyquist) ? std::pow(static_cast<float>(k + 1), -rollOff) : 0.0f;
        sum += amp[k];
    }
    const float norm = sum > 0.0f ? 0.6f / sum : 0.0f;
    int harmonics = kEngineHarmonics;
    while (harmonics > 0 && amp[harmonics - 1] == 0.0f) --harmonics;
    const float intake = voice_.intakeNoise * drive;
    const float intakeCut = std::min(1.0f, static_cast<float>(kTwoPi * (800.0 + 4.0 * firing) / rate));
    const double step = firing / rate;
    const double crankStep = crank / rate;
    // Misfires while engine braking: a pop now and then, more the harder it brakes.
    const float popChance = braking * 12.0f / static_cast<float>(rate);
    const float popDecay = std::exp(-1.0f / (0.004f * static_cast<float>(rate)));
    for (int i = 0; i < frames; ++i) {
        // sin((k+1)p) from the two below it: one sine and one cosine a sample
        // instead of one sine per harmonic.
        const float sinP = sinTurn(phase_);
        const float cosP = sinTurn(phase_ + 0.25 >= 1.0 ? phase_ - 0.75 : phase_ + 0.25);
        const float c2 = 2.0f * cosP;
        float below = 0.0f, current = sinP;
        float s = 0.0f;
        for (int k = 0; k < harmonics; ++k) {
            s += amp[k] * current;
            const float next = c2 * current - below;
            below = current;
            current = next;
        }
        s *= norm;
        // The cylinders are not identical: a slight throb once per crank turn.
        s *= 1.0f + 0.12f * sinTurn(crankPhase_);
        intakeLow_ += intakeCut * (noise() - intakeLow_);
        s += intake * intakeLow_;
        if (popChance > 0.0f && (noise() * 0.5f + 0.5f) < popChance) popEnv_ = 0.5f * braking;
        s += popEnv_ * noise();
        popEnv_ *= popDecay;
        out[i] += s * SANDBOX_RAMP(i, frames);
        phase_ += step;
        if (phase_ >= 1.0) phase_ -= std::floor(phase_);
        crankPhase_ += crankStep;
        if (crankPhase_ >= 1.0) crankPhase_ -= std::floor(crankPhase_);
    }
}

void VoiceRenderer::renderTone(float pitch, float gain, float* out, int frames, int rate) {
    const float rampStep = (gain - lastGain_) / static_cast<float>(frames);
    const double step = voice_.frequency * pitch / rate;
    const double vibratoStep = voice_.vibratoRate / static_cast<double>(rate);
    const bool vibrato = voice_.vibratoDepth != 0.0f && voice_.vibratoRate > 0.0f;
    for (int i = 0; i < frames; ++i) {
        const double vib = vibrato ? 1.0 + voice_.vibratoDepth * sinTurn(vibratoPhase_) : 1.0;
        out[i] += 0.5f * sinTurn(phase_) * SANDBOX_RAMP(i, frames);
        phase_ += step * vib;  // under one turn a sample below Nyquist
        if (phase_ >= 1.0) phase_ -= 1.0;
        vibratoPhase_ += vibratoStep;
        if (vibratoPhase_ >= 1.0) vibratoPhase_ -= 1.0;
    }
}

void VoiceRenderer::renderNoise(float pitch, float gain, float* out, int frames, int rate) {
    const float rampStep = (gain - lastGain_) / static_cast<float>(frames);
    // A trapezoidal state-variable band-pass: stable at any centre, so the
    // centre may follow a parameter up to the top of the band.
    const double centre = std::clamp(static_cast<double>(voice_.frequency) * pitch, 20.0, rate * 0.45);
    const double g = std::tan(kTwoPi * 0.5 * centre / rate);
    const double octaves = std::clamp(static_cast<double>(voice_.bandwidth), 0.1, 4.0);
    const double q = std::sqrt(std::exp2(octaves)) / (std::exp2(octaves) - 1.0);
    const double k = 1.0 / q;
    const auto a1 = static_cast<float>(1.0 / (1.0 + g * (g + k)));
    const auto a2 = static_cast<float>(g) * a1, a3 = static_cast<float>(g) * a2, kf = static_cast<float>(k);
    float ic1 = band1_, ic2 = band2_;
    const float grainChance = voice_.grains / static_cast<float>(rate);
    const float grainDecay = std::exp(-1.0f / (0.003f * static_cast<float>(rate)));
    for (int i = 0; i < frames; ++i) {
        float x = noise();
        if (voice_.grains > 0.0f) {
            if ((noise() * 0.5f + 0.5f) < grainChance) grainEnv_ = 0.5f + 0.5f * (noise() * 0.5f + 0.5f);
            x *= grainEnv_;
            grainEnv_ *= grainDecay;
        }
        const float v3 = x - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        // k x band-pass has unit gain at the centre, whatever the width.
        out[i] += kf * v1 * SANDBOX_RAMP(i, frames);
    }
    band1_ = ic1;
    band2_ = ic2;
}

void VoiceRenderer::renderClip(float pitch, float gain, float* out, int frames, int rate) {
    const float rampStep = (gain - lastGain_) / static_cast<float>(frames);
    const AudioClip* clip = voice_.clipData.get();
    if (!clip || clip->frameCount() == 0) {
        finished_ = true;
        return;
    }
    const double n = static_cast<double>(clip->frameCount());
    const double step = pitch * clip->sampleRate / static_cast<double>(rate);
    const int ch = clip->channels;
    for (int i = 0; i < frames; ++i) {
        if (clipPos_ >= n) {
            if (!voice_.loop) {
                if (voice_.trigger.empty()) finished_ = true;
                else armed_ = false;
                return;
            }
            clipPos_ -= n;
        }
        const auto a = static_cast<std::size_t>(clipPos_);
        const std::size_t b = (a + 1 < clip->frameCount()) ? a + 1 : (voice_.loop ? 0 : a);
        const float t = static_cast<float>(clipPos_ - static_cast<double>(a));
        float s = 0.0f;
        for (int c = 0; c < ch; ++c) {
            const float sa = clip->samples[a * static_cast<std::size_t>(ch) + static_cast<std::size_t>(c)];
            const float sb = clip->samples[b * static_cast<std::size_t>(ch) + static_cast<std::size_t>(c)];
            s += sa + (sb - sa) * t;
        }
        out[i] += s / (32768.0f * static_cast<float>(ch)) * SANDBOX_RAMP(i, frames);
        clipPos_ += step;
    }
}

#undef SANDBOX_RAMP

}  // namespace engine
