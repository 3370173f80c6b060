/*
 * Maps vertices from a rectangle's local plane to output pixels and appends the resulting
 * triangles to a draw list. Both triangle and pixelsPerUnit go through map, so drawing and text
 * sizing share one projection. The builder holds a reference to the list and a pointer to the
 * view, so both must outlive it.
 */
#include "engine/ui/ui_mesh_builder.h"

#include <cmath>

#include "engine/render/visibility.h"

namespace engine {

UiMeshBuilder::UiMeshBuilder(UiDrawList& list, const glm::mat4& toOutput, const CameraView* worldView)
    : list_(list), toOutput_(toOutput), view_(worldView) {}

bool UiMeshBuilder::map(UiVertex& v) const {
    const glm::vec4 out = toOutput_ * glm::vec4(v.position, 0.0f, 1.0f);
    if (!view_) {
        v.position = glm::vec2(out);
        return std::isfinite(v.position.x) && std::isfinite(v.position.y);
    }
    const glm::vec4 clip = view_->viewProjection * out;
    // Written as a negated test so that a NaN w is refused too, before the division.
    if (!(clip.w > 1e-4f)) return false;
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    // Turns -1..1 into a share of the viewport: ndc 0.5 with min 100 and size 800 gives 100 + 0.75
    // * 800 = 700.
    v.position = view_->viewport.min + (ndc * 0.5f + 0.5f) * view_->viewport.size;
    return std::isfinite(v.position.x) && std::isfinite(v.position.y);
}

void UiMeshBuilder::triangle(const Texture* texture, UiVertex a, UiVertex b, UiVertex c) {
    if (!map(a) || !map(b) || !map(c)) return;
    list_.addTriangle(texture, a, b, c);
}

void UiMeshBuilder::quad(const Texture* texture, const UiVertex& a, const UiVertex& b, const UiVertex& c, const UiVertex& d) {
    triangle(texture, a, b, c);
    triangle(texture, a, c, d);
}

float UiMeshBuilder::pixelsPerUnit(const glm::vec2& p) const {
    UiVertex a, b;
    a.position = p;
    b.position = p + glm::vec2(0.0f, 1.0f);
    if (!map(a) || !map(b)) return 1.0f;
    const float d = glm::length(b.position - a.position);
    return d > 1e-6f ? d : 1.0f;
}

}  // namespace engine
