/*
 * Finds the colour for an age by scanning the unsorted keys twice, first for the earliest and
 * latest and then for the two neighbours of t, and mixes those neighbours linearly per channel.
 */
#include "engine/render/color_gradient.h"

#include <algorithm>
#include <cmath>

namespace engine {

void GradientKey::reflect(Fields& f) {
    f("time", time);
    f("color", color);
}

void ColorGradient::reflect(Fields& f) { f("keys", keys); }

Color ColorGradient::evaluate(float t) const {
    if (keys.empty()) return Color::white();
    // Data files may list keys out of order; find the neighbours without sorting a copy.
    const GradientKey* below = nullptr;
    const GradientKey* above = nullptr;
    const GradientKey* first = &keys.front();
    const GradientKey* last = &keys.front();
    for (const GradientKey& k : keys) {
        if (k.time < first->time) first = &k;
        // Among keys that share the latest time, the one listed last wins, while the earliest time
        // keeps the one listed first.
        if (k.time >= last->time) last = &k;
    }
    if (std::isnan(t) || t <= first->time) return first->color;
    if (t >= last->time) return last->color;
    // Here t lies between the end times, so each side has a key. Keys at 0.2 and 0.6 with t = 0.3
    // give u = 0.25.
    for (const GradientKey& k : keys) {
        if (k.time <= t && (!below || k.time >= below->time)) below = &k;
        if (k.time > t && (!above || k.time < above->time)) above = &k;
    }
    const float span = above->time - below->time;
    const float u = span > 0.0f ? (t - below->time) / span : 0.0f;
    const Color& a = below->color;
    const Color& b = above->color;
    return {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u, a.a + (b.a - a.a) * u};
}

}  // namespace engine
