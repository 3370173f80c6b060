#include "engine/core/animation_curve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

bool earlier(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keyframes) : keys(std::move(keyframes)) {
    std::stable_sort(keys.begin(), keys.end(), earlier);
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    const float slope = t1 == t0 ? 0.0f : (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe(t0, v0, slope, slope), Keyframe(t1, v1, slope, slope)});
}

AnimationCurve AnimationCurve::constant(float v) {
    return AnimationCurve({Keyframe(0.0f, v), Keyframe(1.0f, v)});
}

std::size_t AnimationCurve::addKey(const Keyframe& key) {
    const auto at = std::upper_bound(keys.begin(), keys.end(), key, earlier);
    const auto inserted = keys.insert(at, key);  // may reallocate: measure from the new begin()
    return static_cast<std::size_t>(inserted - keys.begin());
}

float AnimationCurve::evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    const Keyframe& first = keys.front();
    const Keyframe& last = keys.back();
    if (std::isnan(t) || t <= first.time) return first.value;
    if (t >= last.time) return last.value;

    // first.time < t < last.time, so the segment [k0, k1] exists and k0.time <= t < k1.time.
    const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                       [](float time, const Keyframe& k) { return time < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);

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

float AnimationCurve::length() const {
    return keys.size() < 2 ? 0.0f : keys.back().time - keys.front().time;
}

}  // namespace engine
