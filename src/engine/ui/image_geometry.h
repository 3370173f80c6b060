#pragma once
// The shape of a partly filled image, as triangles inside its rectangle.
//
// Horizontal fills grow from the left (origin 0) or the right (1); vertical
// ones from the bottom (0) or the top (1). Radial fills sweep round the centre
// starting at the bottom (0), right (1), top (2) or left (3) edge, clockwise or
// not as seen on screen. Radial angles are measured in the rectangle's
// normalised square, so each eighth of the amount passes one corner or edge
// middle whatever the rectangle's proportions.

#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/rect.h"

namespace engine {

enum class FillMethod { Horizontal, Vertical, Radial360 };
std::span<const char* const> enumNames(FillMethod);

struct ImageFill {
    FillMethod method = FillMethod::Radial360;
    int origin = 0;         // see above; other values are treated as 0
    float amount = 1.0f;    // 0..1 (limited to it; NaN counts as 0)
    bool clockwise = true;  // radial fills
};

// Appends the filled part of `rect` to `out`, three points per triangle.
void buildFillTriangles(const Rect& rect, const ImageFill& fill, std::vector<glm::vec2>& out);

// Area of triangles given as three points each (tests, layout checks).
float trianglesArea(const std::vector<glm::vec2>& points);

}  // namespace engine
