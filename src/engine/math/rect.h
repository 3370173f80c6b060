#pragma once
// An axis-aligned rectangle by its lower-left corner and size. Screen and
// viewport rectangles use it with the origin at the bottom left, y up.

#include <algorithm>

#include <glm/glm.hpp>

namespace engine {

struct Rect {
    glm::vec2 min{0.0f};   // lower-left corner
    glm::vec2 size{0.0f};  // width and height, >= 0 for a proper rectangle

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : min(x, y), size(width, height) {}
    constexpr Rect(const glm::vec2& lo, const glm::vec2& extent) : min(lo), size(extent) {}

    constexpr glm::vec2 max() const { return min + size; }
    constexpr glm::vec2 center() const { return min + size * 0.5f; }
    constexpr float width() const { return size.x; }
    constexpr float height() const { return size.y; }
    constexpr bool empty() const { return !(size.x > 0.0f && size.y > 0.0f); }
    // Inside or on the edge.
    constexpr bool contains(const glm::vec2& p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    // The overlap of both (empty, with zero size, when they do not overlap).
    Rect intersect(const Rect& o) const {
        const glm::vec2 lo = glm::max(min, o.min), hi = glm::min(max(), o.max());
        return Rect(lo, glm::max(hi - lo, glm::vec2(0.0f)));
    }
    // The point at normalised coordinates t (0..1 across each axis).
    constexpr glm::vec2 at(const glm::vec2& t) const { return min + size * t; }

    friend constexpr bool operator==(const Rect& a, const Rect& b) { return a.min == b.min && a.size == b.size; }
};

}  // namespace engine
