#pragma once
// A float function of time drawn through keys with cubic Hermite segments (torque curves,
// steering limits, damage falloff).

#include <cmath>
#include <cstddef>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope (value per unit time) arriving at this key; infinite = step
    float outTangent = 0.0f;  // slope leaving this key; infinite = step

    constexpr Keyframe() = default;
    constexpr Keyframe(float t, float v, float in = 0.0f, float out = 0.0f)
        : time(t), value(v), inTangent(in), outTangent(out) {}
};

class AnimationCurve {
public:
    std::vector<Keyframe> keys;  // sorted by time; keep it so when editing it directly

    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keyframes);  // sorts them

    // Straight line from (t0, v0) to (t1, v1): both tangents are the slope (0 when t0 == t1).
    static AnimationCurve linear(float t0, float v0, float t1, float v1);
    // v everywhere (flat keys at times 0 and 1).
    static AnimationCurve constant(float v);

    // Inserts the key after any keys of equal time; returns its index.
    std::size_t addKey(const Keyframe& key);
    std::size_t addKey(float time, float value) { return addKey(Keyframe(time, value)); }

    // Value at time t: 0 with no keys, the first / last key's value before / after the keys.
    // A segment whose leaving or arriving tangent is infinite holds its left value. A NaN time
    // reads as the first key.
    float evaluate(float t) const { return evaluateIn(keys, t); }

    // Last key time minus first key time; 0 with fewer than two keys.
    float length() const;

    // The evaluation itself, inline for loops over many points (the deformation's
    // falloff per vertex). Curves have few keys, so a scan finds the segment.
    static float evaluateIn(const std::vector<Keyframe>& keys, float t) {
        if (keys.empty()) return 0.0f;
        const Keyframe& first = keys.front();
        const Keyframe& last = keys.back();
        if (std::isnan(t) || t <= first.time) return first.value;
        if (t >= last.time) return last.value;

        // first.time < t < last.time: the first key after t exists and is not the
        // first key, so the segment [k0, k1] has k0.time <= t < k1.time.
        std::size_t next = 1;
        while (!(t < keys[next].time)) ++next;
        const Keyframe& k1 = keys[next];
        const Keyframe& k0 = keys[next - 1];

        const float width = k1.time - k0.time;
        const float m0 = k0.outTangent * width;
        const float m1 = k1.inTangent * width;
        // An infinite tangent would turn the polynomial into inf - inf; it means "jump at the end".
        if (!std::isfinite(m0) || !std::isfinite(m1)) return k0.value;

        const float s = (t - k0.time) / width;
        const float s2 = s * s;
        const float s3 = s2 * s;
        const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
        const float h10 = s3 - 2.0f * s2 + s;
        const float h01 = -2.0f * s3 + 3.0f * s2;
        const float h11 = s3 - s2;
        return h00 * k0.value + h10 * m0 + h01 * k1.value + h11 * m1;
    }
};

}  // namespace engine
