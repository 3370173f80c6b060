#pragma once
// Interpolation helpers shared by the car model generators.

#include <algorithm>
#include <vector>

#include <glm/glm.hpp>

namespace vehicle::car_profile {

inline float smoothstep(float a, float b, float x) {
    if (b <= a) return x >= b ? 1.0f : 0.0f;
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Piecewise-smooth interpolation through (z, value) points sorted by z.
inline float profile(const std::vector<glm::vec2>& pts, float z) {
    if (z <= pts.front().x) return pts.front().y;
    if (z >= pts.back().x) return pts.back().y;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        if (z <= pts[i].x) {
            const float t = smoothstep(pts[i - 1].x, pts[i].x, z);
            return pts[i - 1].y + (pts[i].y - pts[i - 1].y) * t;
        }
    }
    return pts.back().y;
}

}  // namespace vehicle::car_profile
