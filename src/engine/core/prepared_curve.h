#pragma once
// An AnimationCurve made ready for evaluating many times in a row (the
// deformation's falloff per vertex): each segment's width, tangent terms and
// whether it is a step are worked out once, and a segment of width 1 (the usual
// 0..1 falloff) needs no division. Gives exactly AnimationCurve::evaluate().

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/animation_curve.h"

namespace engine {

class PreparedCurve {
public:
    // Whether it was prepared from a curve with exactly these keys.
    bool matches(const AnimationCurve& curve) const { return prepared_ && sameKeys(keys_, curve.keys); }
    void prepare(const AnimationCurve& curve) {
        keys_ = curve.keys;
        segments_.clear();
        for (std::size_t i = 1; i < keys_.size(); ++i) {
            const Keyframe& k0 = keys_[i - 1];
            const Keyframe& k1 = keys_[i];
            Segment g;
            g.t0 = k0.time;
            g.end = k1.time;
            g.width = k1.time - k0.time;
            g.v0 = k0.value;
            g.v1 = k1.value;
            g.m0 = k0.outTangent * g.width;
            g.m1 = k1.inTangent * g.width;
            g.step = !std::isfinite(g.m0) || !std::isfinite(g.m1);
            g.unitWidth = g.width == 1.0f;
            segments_.push_back(g);
        }
        prepared_ = true;
    }

    float evaluate(float t) const {
        if (keys_.empty()) return 0.0f;
        if (std::isnan(t) || t <= keys_.front().time) return keys_.front().value;
        if (t >= keys_.back().time) return keys_.back().value;
        // As AnimationCurve::evaluateIn: the segment whose end is the first key after t.
        std::size_t i = 0;
        while (!(t < segments_[i].end)) ++i;
        const Segment& g = segments_[i];
        if (g.step) return g.v0;
        // x / 1 is x exactly, so skipping that division changes no bit.
        const float s = g.unitWidth ? t - g.t0 : (t - g.t0) / g.width;
        const float s2 = s * s;
        const float s3 = s2 * s;
        const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
        const float h10 = s3 - 2.0f * s2 + s;
        const float h01 = -2.0f * s3 + 3.0f * s2;
        const float h11 = s3 - s2;
        return h00 * g.v0 + h10 * g.m0 + h01 * g.v1 + h11 * g.m1;
    }

private:
    struct Segment {
        float t0 = 0.0f, end = 0.0f, width = 0.0f;
        float v0 = 0.0f, v1 = 0.0f, m0 = 0.0f, m1 = 0.0f;
        bool step = false, unitWidth = false;
    };
    static bool sameKeys(const std::vector<Keyframe>& a, const std::vector<Keyframe>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Keyframe& x, const Keyframe& y) {
            return x.time == y.time && x.value == y.value && x.inTangent == y.inTangent && x.outTangent == y.outTangent;
        });
    }
    std::vector<Keyframe> keys_;
    std::vector<Segment> segments_;
    bool prepared_ = false;
};

}  // namespace engine
