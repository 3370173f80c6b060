/*
 * Turns a view-projection matrix into six unit-length planes and tests boxes and points against
 * them, counting NaN as outside.
 */
#include "engine/render/frustum.h"

#include <cmath>

namespace engine {

Frustum Frustum::fromMatrix(const glm::mat4& m) {
    auto row = [&m](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Frustum f;
    // Clip space keeps -w <= x, y, z <= w, so a plane is the fourth row plus or minus one of the
    // others.
    f.planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (auto& p : f.planes) {
        const float len = glm::length(glm::vec3(p));
        p = len > 0.0f && std::isfinite(len) ? p / len : glm::vec4(0.0f, 0.0f, 0.0f, -1.0f);  // a broken matrix sees nothing
    }
    return f;
}

bool Frustum::intersects(const Bounds& box) const {
    for (const auto& p : planes) {
        const glm::vec3 n(p);
        const float distance = glm::dot(n, box.center) + p.w;
        // The box's half-width along the normal: extents (1, 2, 3) against (0, -1, 0) reach 2.
        const float reach = glm::dot(glm::abs(n), box.extents);
        if (!(distance + reach >= 0.0f)) return false;  // also false for NaN
    }
    return true;
}

bool Frustum::contains(const glm::vec3& point) const {
    for (const auto& p : planes)
        if (!(glm::dot(glm::vec3(p), point) + p.w >= 0.0f)) return false;
    return true;
}

}  // namespace engine
