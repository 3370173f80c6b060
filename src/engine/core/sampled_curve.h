#pragma once
// A curve on 0..1 sampled into a table, for loops that evaluate it at many points
// in a row (the deformation's falloff per vertex): a lookup and a blend instead of
// a segment search, a division and a cubic. Exact at the samples; in between the
// straight blend of a cubic segment is off by at most an eighth of its second
// derivative over the samples squared (under 1e-6 of a unit-range falloff).

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/animation_curve.h"

namespace engine {

class SampledCurve {
public:
    static constexpr int kIntervals = 1024;

    // Whether the table was sampled from a curve with exactly these keys.
    bool matches(const AnimationCurve& curve) const { return sampled_ && sameKeys(keys_, curve.keys); }
    void sample(const AnimationCurve& curve) {
        keys_ = curve.keys;
        values_.resize(kIntervals + 2);
        for (int i = 0; i <= kIntervals; ++i)
            values_[static_cast<std::size_t>(i)] = curve.evaluate(static_cast<float>(i) / kIntervals);
        values_[kIntervals + 1] = values_[kIntervals];  // x exactly 1 blends with itself
        sampled_ = true;
    }
    // The curve at x / kIntervals, for x in [0, kIntervals]; outside, the nearer end.
    float atScaled(float x) const {
        x = std::clamp(x, 0.0f, static_cast<float>(kIntervals));
        const int i = static_cast<int>(x);
        const float a = values_[static_cast<std::size_t>(i)], b = values_[static_cast<std::size_t>(i) + 1];
        return a + (b - a) * (x - static_cast<float>(i));
    }
    float at(float t) const { return atScaled(t * kIntervals); }

private:
    static bool sameKeys(const std::vector<Keyframe>& a, const std::vector<Keyframe>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Keyframe& x, const Keyframe& y) {
            return x.time == y.time && x.value == y.value && x.inTangent == y.inTangent && x.outTangent == y.outTangent;
        });
    }
    std::vector<Keyframe> keys_;
    std::vector<float> values_;
    bool sampled_ = false;
};

}  // namespace engine
