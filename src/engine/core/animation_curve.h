#pragma once
// A float function of time drawn through keys with cubic Hermite segments (torque curves,
// steering limits, damage falloff).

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
    float evaluate(float t) const;

    // Last key time minus first key time; 0 with fewer than two keys.
    float length() const;
};

}  // namespace engine
