/*
 * Computes where elements land on screen by walking up the parent chain. placement() recurses
 * until it reaches a root canvas or an element whose parent has no RectTransform, then multiplies
 * the matrices on the way back down. Nothing is cached, so each query about corners or hits lays
 * out the chain afresh and sees the current fields.
 */
#include "engine/ui/rect_transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {

// Scale applies first, then rotation, then translation, so both turn and stretch the element about
// its own origin, the pivot.
glm::mat4 localMatrix(const Transform& t, const glm::vec3& position) {
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(t.localRotation()) * glm::scale(glm::mat4(1.0f), t.localScale());
}

// The rectangle that a root element (one without a parent RectTransform) is laid out in.
RectPlacement rootPlacement(const SceneObject& object) {
    const Canvas* canvas = nullptr;
    for (const Transform* t = &object.transform(); t && !canvas; t = t->parent()) {
        const Canvas* c = t->object().getComponent<Canvas>();
        if (c && c->isActiveAndEnabled()) canvas = c;
    }
    return canvas ? canvas->placement() : Canvas::screenPlacement();
}

}  // namespace

// With a parent 200 wide, anchors 0 and 1, pivot 0.5 and sizeDelta -20, the child is 180 wide and
// its rectangle runs from -90 to 90 around the pivot. When the two anchors coincide, hi - lo is
// zero and sizeDelta alone is the size.
RectPlacement layoutInParent(const Rect& parentRect, const RectTransform& child) {
    const glm::vec2 lo = parentRect.at(child.anchorMin);
    const glm::vec2 hi = parentRect.at(child.anchorMax);
    const glm::vec2 size = (hi - lo) + child.sizeDelta;
    const glm::vec2 pivotPoint = lo + (hi - lo) * child.pivot + child.anchoredPosition();
    RectPlacement p;
    p.rect = Rect(-child.pivot * size, size);
    p.toScreen = localMatrix(child.transform(), glm::vec3(pivotPoint, child.anchoredPosition3D.z));
    return p;
}

RectPlacement RectTransform::placement() const {
    // A root canvas supplies the rectangle itself, so the anchors and size stored on this object
    // are not used, and the recursion ends here.
    if (const Canvas* own = object().getComponent<Canvas>(); own && own->isRoot()) return own->placement();
    if (const RectTransform* parent = parentRect()) {
        const RectPlacement up = parent->placement();
        RectPlacement p = layoutInParent(up.rect, *this);
        // The child's matrix stands on the right because it must act first: child space to parent
        // space, then on to the screen.
        p.toScreen = up.toScreen * p.toScreen;
        return p;
    }
    const SceneObject* parentObject = object().parent();
    // The search starts at the parent, so a canvas on this object that is not a root does not
    // become its own frame.
    const RectPlacement root = parentObject ? rootPlacement(*parentObject) : Canvas::screenPlacement();
    RectPlacement p = layoutInParent(root.rect, *this);
    p.toScreen = root.toScreen * p.toScreen;
    return p;
}

std::array<glm::vec2, 4> RectTransform::screenCorners() const {
    const RectPlacement p = placement();
    const glm::vec2 lo = p.rect.min, hi = p.rect.max();
    const glm::vec2 local[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
    std::array<glm::vec2, 4> out{};
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = glm::vec2(p.toScreen * glm::vec4(local[i], 0.0f, 1.0f));
    return out;
}

Rect RectTransform::screenRect() const {
    const auto c = screenCorners();
    glm::vec2 lo = c[0], hi = c[0];
    for (const auto& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Rect(lo, hi - lo);
}

std::optional<glm::vec2> RectTransform::screenToLocal(const glm::vec2& screenPoint) const {
    const RectPlacement p = placement();
    // Only the plane of the rectangle matters: solve the 2D part of the matrix.
    const glm::mat2 a(glm::vec2(p.toScreen[0]), glm::vec2(p.toScreen[1]));
    const float det = glm::determinant(a);
    // Written as a negated test so that a NaN determinant is refused along with one near zero,
    // which cannot be inverted.
    if (!(std::fabs(det) > 1e-12f)) return std::nullopt;
    return glm::inverse(a) * (screenPoint - glm::vec2(p.toScreen[3]));
}

bool RectTransform::containsScreenPoint(const glm::vec2& screenPoint) const {
    const auto local = screenToLocal(screenPoint);
    if (!local) return false;
    const Rect r = rect();
    return !r.empty() && r.contains(*local);
}

RectTransform* RectTransform::parentRect() const {
    const SceneObject* p = object().parent();
    return p ? p->getComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const { return object().getComponentInParent<Canvas>(); }

}  // namespace engine
