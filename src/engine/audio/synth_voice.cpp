#include "engine/audio/synth_voice.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr int kEngineHarmonics = 12;
// Samples rendered per pass of the voices' inner loops: small enough for the
// scratch arrays to live on the stack.
constexpr int kChunk = 64;
// ln(1000): an exponential that falls by 60 dB over `decay` seconds.
constexpr float kSixtyDb = 6.9077553f;

// sin(2 pi x) for x in [0, 1), within 2e-4 (-74 dB) of the exact one: the per-sample
// sines of tones and the engine's throb would otherwise cost more than the mix.
float sinTurn(float x) {
    float t = x - 0.5f;  // sin(2 pi x) = -sin(2 pi t)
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
// (From a local copy of the last gain: a member could alias `out` and keep
// the loops from being vectorised.)
#define SANDBOX_RAMP(i, frames) (startGain + rampStep * static_cast<float>(i))

void VoiceRenderer::renderEngine(const std::vector<float>& values, float pitch, float gain, float* out, int frames,
                                 int rate) {
    const float startGain = lastGain_;
    const float rampStep = (gain - startGain) / static_cast<float>(frames);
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
    // Chunk by chunk, in passes: the phases (a running sum, sample after
    // sample), then the sines and the harmonics for all samples of the chunk
    // at once (independent samples, which the compiler vectorises), then the
    // noise, which again runs sample after sample.
    for (int start = 0; start < frames; start += kChunk) {
        const int n = std::min(kChunk, frames - start);
        float sinP[kChunk], c2[kChunk], throb[kChunk];
        for (int i = 0; i < n; ++i) {
            sinP[i] = static_cast<float>(phase_);
            c2[i] = static_cast<float>(phase_ + 0.25 >= 1.0 ? phase_ - 0.75 : phase_ + 0.25);
            throb[i] = static_cast<float>(crankPhase_);
            phase_ += step;
            if (phase_ >= 1.0) phase_ -= std::floor(phase_);
            crankPhase_ += crankStep;
            if (crankPhase_ >= 1.0) crankPhase_ -= std::floor(crankPhase_);
        }
        for (int i = 0; i < n; ++i) {
            sinP[i] = sinTurn(sinP[i]);
            c2[i] = 2.0f * sinTurn(c2[i]);
            // The cylinders are not identical: a slight throb once per crank turn.
            throb[i] = 1.0f + 0.12f * sinTurn(throb[i]);
        }
        // sin((k+1)p) from the two below it: one sine and one cosine a sample
        // instead of one sine per harmonic.
        float below[kChunk], current[kChunk], s[kChunk];
        for (int i = 0; i < n; ++i) {
            below[i] = 0.0f;
            current[i] = sinP[i];
            s[i] = 0.0f;
        }
        for (int k = 0; k < harmonics; ++k) {
            const float a = amp[k];
            for (int i = 0; i < n; ++i) {
                s[i] += a * current[i];
                const float next = c2[i] * current[i] - below[i];
                below[i] = current[i];
                current[i] = next;
            }
        }
        for (int i = 0; i < n; ++i) {
            float v = s[i] * norm;
            v *= throb[i];
            intakeLow_ += intakeCut * (noise() - intakeLow_);
            v += intake * intakeLow_;
            if (popChance > 0.0f && (noise() * 0.5f + 0.5f) < popChance) popEnv_ = 0.5f * braking;
            // A pop faded under -100 dB is over: no noise is drawn for it.
            if (popEnv_ > 1e-5f) {
                v += popEnv_ * noise();
                popEnv_ *= popDecay;
            } else {
                popEnv_ = 0.0f;
            }
            out[start + i] += v * SANDBOX_RAMP(start + i, frames);
        }
    }
}

void VoiceRenderer::renderTone(float pitch, float gain, float* out, int frames, int rate) {
    const float startGain = lastGain_;
    const float rampStep = (gain - startGain) / static_cast<float>(frames);
    const double step = voice_.frequency * pitch / rate;
    const float vibratoStep = static_cast<float>(voice_.vibratoRate / static_cast<double>(rate));
    const bool vibrato = voice_.vibratoDepth != 0.0f && voice_.vibratoRate > 0.0f;
    // In passes, as the engine: the running phases, then all the sines at once.
    for (int start = 0; start < frames; start += kChunk) {
        const int n = std::min(kChunk, frames - start);
        float vib[kChunk], ph[kChunk];
        if (vibrato) {
            for (int i = 0; i < n; ++i) {
                vib[i] = vibratoPhase_;
                vibratoPhase_ += vibratoStep;
                if (vibratoPhase_ >= 1.0f) vibratoPhase_ -= 1.0f;
            }
            for (int i = 0; i < n; ++i) vib[i] = voice_.vibratoDepth * sinTurn(vib[i]);
        } else {
            for (int i = 0; i < n; ++i) vib[i] = 0.0f;
        }
        for (int i = 0; i < n; ++i) {
            ph[i] = static_cast<float>(phase_);
            phase_ += step * (1.0 + vib[i]);  // under one turn a sample below Nyquist
            if (phase_ >= 1.0) phase_ -= 1.0;
        }
        for (int i = 0; i < n; ++i) out[start + i] += 0.5f * sinTurn(ph[i]) * SANDBOX_RAMP(start + i, frames);
    }
}

void VoiceRenderer::renderNoise(float pitch, float gain, float* out, int frames, int rate) {
    const float startGain = lastGain_;
    const float rampStep = (gain - startGain) / static_cast<float>(frames);
    // A trapezoidal state-variable band-pass: stable at any centre, so the
    // centre may follow a parameter up to the top of the band.
    const double centre = std::clamp(static_cast<double>(voice_.frequency) * pitch, 20.0, rate * 0.45);
    const double g = std::tan(kTwoPi * 0.5 * centre / rate);
    const double octaves = std::clamp(static_cast<double>(voice_.bandwidth), 0.1, 4.0);
    const double q = std::sqrt(std::exp2(octaves)) / (std::exp2(octaves) - 1.0);
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1, a3 = g * a2;
    // The filter's two states as one linear step, s' = M s + b x, taken two
    // samples at a time (s'' = M^2 s + M b x0 + b x1): the chain of dependent
    // arithmetic from one sample to the next, which bounds the speed of a
    // recursive filter, is half as long.
    const double m11 = 2.0 * a1 - 1.0, m12 = -2.0 * a2, m21 = 2.0 * a2, m22 = 1.0 - 2.0 * a3;
    const double b1 = 2.0 * a2, b2 = 2.0 * a3;
    const auto f = [](double v) { return static_cast<float>(v); };
    const float M11 = f(m11), M12 = f(m12), M21 = f(m21), M22 = f(m22), B1 = f(b1), B2 = f(b2);
    const float Q11 = f(m11 * m11 + m12 * m21), Q12 = f(m11 * m12 + m12 * m22), Q21 = f(m21 * m11 + m22 * m21),
                Q22 = f(m21 * m12 + m22 * m22);
    const float C1 = f(m11 * b1 + m12 * b2), C2 = f(m21 * b1 + m22 * b2);
    // The band-pass output is the mean of the state before and after a step;
    // k x band-pass has unit gain at the centre, whatever the width.
    const float half = f(0.5 * k);
    float ic1 = band1_, ic2 = band2_;
    const float grainDecay = std::exp(-1.0f / (0.003f * static_cast<float>(rate)));
    for (int start = 0; start < frames; start += kChunk) {
        const int n = std::min(kChunk, frames - start);
        float x[kChunk + 1];
        for (int i = 0; i < n; ++i) x[i] = noise();
        if (voice_.grains > 0.0f) {
            // Grains arrive at random (a Poisson stream): the wait to the
            // next is drawn once per grain, not a coin tossed every sample.
            if (grainWait_ <= 0) grainWait_ = nextGrainWait(rate);
            for (int i = 0; i < n; ++i) {
                if (--grainWait_ == 0) {
                    grainEnv_ = 0.5f + 0.5f * (noise() * 0.5f + 0.5f);
                    grainWait_ = nextGrainWait(rate);
                }
                x[i] *= grainEnv_;
                grainEnv_ *= grainDecay;
            }
        }
        x[n] = 0.0f;
        float* o = out + start;
        int i = 0;
        for (; i + 1 < n; i += 2) {
            const float s1a = M11 * ic1 + M12 * ic2 + B1 * x[i];
            const float s2a = M21 * ic1 + M22 * ic2 + B2 * x[i];
            const float s1b = Q11 * ic1 + Q12 * ic2 + (C1 * x[i] + B1 * x[i + 1]);
            const float s2b = Q21 * ic1 + Q22 * ic2 + (C2 * x[i] + B2 * x[i + 1]);
            o[i] += half * (ic1 + s1a) * SANDBOX_RAMP(start + i, frames);
            o[i + 1] += half * (s1a + s1b) * SANDBOX_RAMP(start + i + 1, frames);
            ic1 = s1b;
            ic2 = s2b;
            (void)s2a;
        }
        for (; i < n; ++i) {
            const float s1 = M11 * ic1 + M12 * ic2 + B1 * x[i];
            const float s2 = M21 * ic1 + M22 * ic2 + B2 * x[i];
            o[i] += half * (ic1 + s1) * SANDBOX_RAMP(start + i, frames);
            ic1 = s1;
            ic2 = s2;
        }
    }
    band1_ = ic1;
    band2_ = ic2;
}

int VoiceRenderer::nextGrainWait(int rate) {
    // Exponential waits with a mean of rate / grains samples.
    const float u = noise() * 0.5f + 0.5f;
    const float wait = -std::log(std::max(u, 1e-7f)) * static_cast<float>(rate) / std::max(voice_.grains, 1e-3f);
    return 1 + static_cast<int>(std::min(wait, 1e8f));
}

void VoiceRenderer::renderClip(float pitch, float gain, float* out, int frames, int rate) {
    const float startGain = lastGain_;
    const float rampStep = (gain - startGain) / static_cast<float>(frames);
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
