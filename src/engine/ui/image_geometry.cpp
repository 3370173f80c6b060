/*
 * Builds the triangles of a full or partial fill and can measure the area of such a list. Straight
 * fills become one quad of reduced width or height, while radial fills become a fan round the
 * centre, worked out in a unit square and then stretched to the rectangle.
 */
#include "engine/ui/image_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/math/math.h"

namespace engine {

std::span<const char* const> enumNames(FillMethod) {
    static constexpr std::array<const char*, 3> names{"Horizontal", "Vertical", "Radial360"};
    return names;
}

namespace {

void addQuad(const glm::vec2& lo, const glm::vec2& hi, std::vector<glm::vec2>& out) {
    out.insert(out.end(), {lo, {lo.x, hi.y}, hi, lo, hi, {hi.x, lo.y}});
}

// Where a ray from the square's centre at `degrees` leaves the unit square.
glm::vec2 edgePoint(float degrees) {
    const float r = degrees * kDeg2Rad;
    const glm::vec2 d(std::cos(r), std::sin(r));
    // Scales the direction until its larger component is 0.5, which is where it meets the square's
    // border; at 45 degrees both components reach 0.5, the corner.
    const float t = 0.5f / std::max(std::fabs(d.x), std::fabs(d.y));
    return glm::vec2(0.5f) + d * t;
}

}  // namespace

void buildFillTriangles(const Rect& rect, const ImageFill& fill, std::vector<glm::vec2>& out) {
    const float amount = std::isfinite(fill.amount) ? std::clamp(fill.amount, 0.0f, 1.0f) : 0.0f;
    if (amount <= 0.0f || rect.empty()) return;
    const glm::vec2 lo = rect.min, hi = rect.max();
    switch (fill.method) {
        case FillMethod::Horizontal: {
            const float w = rect.size.x * amount;
            if (fill.origin == 1) addQuad({hi.x - w, lo.y}, hi, out);
            else addQuad(lo, {lo.x + w, hi.y}, out);
            return;
        }
        case FillMethod::Vertical: {
            const float h = rect.size.y * amount;
            if (fill.origin == 1) addQuad({lo.x, hi.y - h}, hi, out);
            else addQuad(lo, {hi.x, lo.y + h}, out);
            return;
        }
        case FillMethod::Radial360: break;
    }
    // A full sweep needs no fan, so it is drawn as a plain quad.
    if (amount >= 1.0f) {
        addQuad(lo, hi, out);
        return;
    }
    static constexpr float kStart[4] = {270.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
    const float start = kStart[fill.origin >= 0 && fill.origin < 4 ? fill.origin : 0];
    // Clockwise on screen (y up) is the direction of decreasing angle.
    const float dir = fill.clockwise ? -1.0f : 1.0f;
    const float sweep = 360.0f * amount;
    std::vector<float> angles{0.0f};
    // Corners sit at odd multiples of 45 degrees from any edge middle.
    for (float a = 45.0f; a < sweep; a += 90.0f) angles.push_back(a);
    // The corner loop stops strictly before the sweep, so a sweep ending on a corner adds no empty
    // triangle. Amount 0.25 gives angles 0, 45 and 90: from the bottom, clockwise, these are 270,
    // 225 and 180 degrees, so two triangles cover the lower left quarter.
    angles.push_back(sweep);
    const glm::vec2 centre = rect.center();
    auto toRect = [&](const glm::vec2& unit) { return lo + unit * rect.size; };
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        const glm::vec2 a = toRect(edgePoint(start + dir * angles[i]));
        const glm::vec2 b = toRect(edgePoint(start + dir * angles[i + 1]));
        out.insert(out.end(), {centre, a, b});
    }
}

float trianglesArea(const std::vector<glm::vec2>& p) {
    float area = 0.0f;
    for (std::size_t i = 0; i + 2 < p.size(); i += 3) {
        const glm::vec2 u = p[i + 1] - p[i], v = p[i + 2] - p[i];
        // The absolute value makes the winding irrelevant, but overlapping triangles count twice.
        area += std::fabs(u.x * v.y - u.y * v.x) * 0.5f;
    }
    return area;
}

}  // namespace engine
