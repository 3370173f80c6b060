/*
 * Turns the image's fill settings into triangles and hands them to the mesh builder with colour
 * and texture coordinates.
 */
#include "engine/ui/image.h"

#include "engine/ui/ui_mesh_builder.h"

namespace engine {

ImageFill Image::fill() const {
    ImageFill f;
    if (!filled) {
        f.method = FillMethod::Horizontal;
        f.amount = 1.0f;
        return f;
    }
    f.method = fillMethod;
    f.origin = fillOrigin;
    f.amount = fillAmount;
    f.clockwise = fillClockwise;
    return f;
}

void Image::populate(UiMeshBuilder& out, const Rect& rect) {
    // Kept between calls to reuse its memory; it must be cleared because buildFillTriangles
    // appends.
    thread_local std::vector<glm::vec2> points;
    points.clear();
    buildFillTriangles(rect, fill(), points);
    const glm::vec4 c = drawColor().toVec4();
    const Texture* tex = texture && texture->valid() ? texture.get() : nullptr;
    auto vertex = [&](const glm::vec2& p) {
        UiVertex v;
        v.position = p;
        // Measured against the whole rectangle, so a partial fill cuts the texture off and does
        // not squeeze it. An empty rectangle yields no points, so this does not divide by zero for
        // one.
        v.uv = (p - rect.min) / rect.size;
        v.color = c;
        return v;
    };
    for (std::size_t i = 0; i + 2 < points.size(); i += 3) out.triangle(tex, vertex(points[i]), vertex(points[i + 1]), vertex(points[i + 2]));
}

void Image::reflect(Fields& f) {
    Graphic::reflect(f);
    f("texture", texture);
    f("filled", filled);
    f("fillMethod", fillMethod);
    f("fillOrigin", fillOrigin);
    f("fillAmount", fillAmount);
    f("fillClockwise", fillClockwise);
}

}  // namespace engine
