#include "engine/input/input_settings.h"

#include <algorithm>
#include <cmath>

namespace engine::input {

namespace {
// Rescales a non-negative magnitude; the step form avoids dividing by a zero-width band.
float rescale(float m, float min, float max) {
    if (!(m >= min) || m == 0.0f) return 0.0f;  // NaN reads as rest
    if (max <= min) return 1.0f;
    return std::min(1.0f, (std::min(m, max) - min) / (max - min));
}
}  // namespace

float axisDeadZone(float v, float min, float max) {
    const float m = rescale(std::fabs(v), min, max);
    return v < 0.0f ? -m : m;
}

glm::vec2 radialDeadZone(const glm::vec2& v, float min, float max) {
    const float len = glm::length(v);
    const float m = rescale(len, min, max);
    if (m == 0.0f) return glm::vec2(0.0f);
    return v * (m / len);
}

}  // namespace engine::input
