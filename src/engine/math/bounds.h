#pragma once
// Axis-aligned box as centre and half-size, in whatever space its user works in.

#include <glm/glm.hpp>

namespace engine {

struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};  // half the size along each axis, >= 0

    constexpr Bounds() = default;
    constexpr Bounds(const glm::vec3& c, const glm::vec3& size) : center(c), extents(size * 0.5f) {}

    // The box spanning [lo, hi] (each component of lo <= hi).
    static constexpr Bounds fromMinMax(const glm::vec3& lo, const glm::vec3& hi) {
        return Bounds((lo + hi) * 0.5f, hi - lo);
    }

    constexpr glm::vec3 min() const { return center - extents; }
    constexpr glm::vec3 max() const { return center + extents; }
    constexpr glm::vec3 size() const { return extents * 2.0f; }

    // Grows (never shrinks) the box to include point.
    void encapsulate(const glm::vec3& point) { *this = fromMinMax(glm::min(min(), point), glm::max(max(), point)); }
    // Grows the box to include all of other.
    void encapsulate(const Bounds& other) {
        *this = fromMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
    }
    // True when point is inside or on the surface.
    constexpr bool contains(const glm::vec3& point) const {
        const glm::vec3 lo = min(), hi = max();
        return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y &&
               point.z >= lo.z && point.z <= hi.z;
    }
};

}  // namespace engine
