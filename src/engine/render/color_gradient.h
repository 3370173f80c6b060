#pragma once
// A colour (alpha included) that changes along a normalised age 0..1: keys
// joined by straight lines, the end keys held beyond them. Particles use it
// for colour over life, trails for colour over a point's age.

#include <vector>

#include "engine/core/reflection.h"
#include "engine/math/color.h"

namespace engine {

struct GradientKey {
    float time = 0.0f;  // 0 .. 1
    Color color = Color::white();

    void reflect(Fields& f);
};

struct ColorGradient {
    std::vector<GradientKey> keys;  // any order; evaluated as if sorted by time

    // White with no keys; NaN reads as the first key.
    Color evaluate(float t) const;

    void reflect(Fields& f);
};

}  // namespace engine
