/*
 * Draws a chart from untextured quads: first the background, then the zero axes, then the series
 * in list order, so later series cover earlier ones. Data points pass through place(), which maps
 * them into the rectangle, before bar() or segment() emits them.
 */
#include "engine/ui/plot.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_mesh_builder.h"

namespace engine {

namespace {
UiVertex at(const glm::vec2& p, const glm::vec4& c) {
    UiVertex v;
    v.position = p;
    v.color = c;
    return v;
}

void bar(UiMeshBuilder& out, const glm::vec2& lo, const glm::vec2& hi, const glm::vec4& c) {
    out.quad(nullptr, at(lo, c), at({hi.x, lo.y}, c), at(hi, c), at({lo.x, hi.y}, c));
}

// A segment as a quad of the given width.
void segment(UiMeshBuilder& out, const glm::vec2& a, const glm::vec2& b, float width, const glm::vec4& c) {
    glm::vec2 d = b - a;
    const float length = glm::length(d);
    // Coinciding points have no direction, and dividing by their length would give NaN corners.
    if (length < 1e-6f) return;
    const glm::vec2 n = glm::vec2(-d.y, d.x) / length * (width * 0.5f);
    out.quad(nullptr, at(a - n, c), at(b - n, c), at(b + n, c), at(a + n, c));
}
}  // namespace

glm::vec2 Plot::place(const glm::vec2& point, const Rect& rect) const {
    const glm::vec2 span = rangeMax - rangeMin;
    glm::vec2 f(0.0f);
    for (int i = 0; i < 2; ++i) {
        // A NaN or infinite coordinate is placed at rangeMin, and an axis with no span puts its
        // points in the middle. Otherwise, with a range of 0 to 10, 2.5 lands at a quarter of the
        // side and 12 is held at the far edge.
        const float v = std::isfinite(point[i]) ? point[i] : rangeMin[i];
        f[i] = std::abs(span[i]) > 1e-12f ? std::clamp((v - rangeMin[i]) / span[i], 0.0f, 1.0f) : 0.5f;
    }
    return rect.min + f * rect.size;
}

void Plot::populate(UiMeshBuilder& out, const Rect& rect) {
    if (rect.empty()) return;
    bar(out, rect.min, rect.max(), drawColor().toVec4());
    if (zeroAxes) {
        const glm::vec4 c = axisColor.toVec4();
        const glm::vec2 zero = place({0.0f, 0.0f}, rect);
        if (rangeMin.y < 0.0f && rangeMax.y > 0.0f) segment(out, {rect.min.x, zero.y}, {rect.max().x, zero.y}, 1.0f, c);
        if (rangeMin.x < 0.0f && rangeMax.x > 0.0f) segment(out, {zero.x, rect.min.y}, {zero.x, rect.max().y}, 1.0f, c);
    }
    for (const Series& s : series) {
        const glm::vec4 c = (s.color * tint()).toVec4();
        if (s.style == Style::Dots) {
            // This is half the dot's side, so a lineWidth of 1.5 draws squares 3 units across.
            const glm::vec2 half(lineWidth);
            for (const glm::vec2& p : s.points) {
                const glm::vec2 q = place(p, rect);
                bar(out, q - half, q + half, c);
            }
            continue;
        }
        // Starts at the second point, so a series with a single point draws no line.
        for (std::size_t i = 1; i < s.points.size(); ++i) segment(out, place(s.points[i - 1], rect), place(s.points[i], rect), lineWidth, c);
    }
}

}  // namespace engine
