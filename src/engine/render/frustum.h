#pragma once
// The six planes of a view volume, for culling boxes against cameras and the
// shadow volume of the sun.

#include <array>

#include <glm/glm.hpp>

#include "engine/math/bounds.h"

namespace engine {

struct Frustum {
    // Inward-facing planes (x, y, z: unit normal; w: offset): a point p is inside
    // a plane when dot(n, p) + w >= 0. Order: left, right, bottom, top, near, far.
    std::array<glm::vec4, 6> planes{};

    // The volume that a view-projection matrix (OpenGL depth -1..1) maps into clip space.
    static Frustum fromMatrix(const glm::mat4& viewProjection);
    // False only when the box lies wholly outside one plane (boxes near a corner
    // may pass although they are outside: culling errs towards drawing).
    bool intersects(const Bounds& box) const;
    bool contains(const glm::vec3& point) const;
};

}  // namespace engine
