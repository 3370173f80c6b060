/*
 * Builds keyframe curves with their keys sorted by time, the order that addKey()'s binary search
 * and length() rely on.
 */
#include "engine/core/animation_curve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

bool earlier(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keyframes) : keys(std::move(keyframes)) {
    // Stable, so keys sharing a time keep the order they were given in.
    std::stable_sort(keys.begin(), keys.end(), earlier);
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero; (0, 1) to (2, 5) gives slope 2.
    const float slope = t1 == t0 ? 0.0f : (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe(t0, v0, slope, slope), Keyframe(t1, v1, slope, slope)});
}

AnimationCurve AnimationCurve::constant(float v) {
    return AnimationCurve({Keyframe(0.0f, v), Keyframe(1.0f, v)});
}

std::size_t AnimationCurve::addKey(const Keyframe& key) {
    // Lands after keys of equal time: adding 1 to times 0, 1, 2 returns index 2.
    const auto at = std::upper_bound(keys.begin(), keys.end(), key, earlier);
    const auto inserted = keys.insert(at, key);  // may reallocate: measure from the new begin()
    return static_cast<std::size_t>(inserted - keys.begin());
}

float AnimationCurve::length() const {
    return keys.size() < 2 ? 0.0f : keys.back().time - keys.front().time;
}

}  // namespace engine
