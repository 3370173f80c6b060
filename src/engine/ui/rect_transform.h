#pragma once
// Placement of a user-interface element relative to its parent rectangle:
// anchors (fractions of the parent), pivot (fraction of itself), the anchored
// position of the pivot from the anchors (x, y in canvas units; z for depth) and the
// size beyond the anchors. Rotation and scale come from the object's transform
// (a rotation about +Z turns the element counter-clockwise on screen).
//
// Layout runs through the parent chain of RectTransforms up to the canvas: a
// RectTransform on the Canvas's own object is the canvas rectangle itself; one
// whose parent has none is laid out in its canvas's rectangle (the whole screen
// without a canvas). Screen coordinates are pixels with the origin at the bottom
// left, y up.

#include <array>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/rect.h"

namespace engine {

class Canvas;

// Where a rectangle ends up: its own rectangle (origin at its pivot) and the
// matrix from that space to screen pixels.
struct RectPlacement {
    Rect rect;
    glm::mat4 toScreen{1.0f};
};

class RectTransform : public Component {
    SANDBOX_COMPONENT(RectTransform)
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec3 anchoredPosition3D{0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    glm::vec2 anchoredPosition() const { return {anchoredPosition3D.x, anchoredPosition3D.y}; }
    void setAnchoredPosition(const glm::vec2& p) { anchoredPosition3D = {p.x, p.y, anchoredPosition3D.z}; }

    // The rectangle in its own space, origin at the pivot (canvas units).
    Rect rect() const { return placement().rect; }
    RectPlacement placement() const;
    // Corners on screen: lower left, upper left, upper right, lower right.
    std::array<glm::vec2, 4> screenCorners() const;
    // The screen box around the corners.
    Rect screenRect() const;
    // A screen point in this rectangle's own space (nullopt when the
    // rectangle is scaled to nothing).
    std::optional<glm::vec2> screenToLocal(const glm::vec2& screenPoint) const;
    // True when the screen point lies on the (possibly rotated) rectangle.
    bool containsScreenPoint(const glm::vec2& screenPoint) const;

    // The RectTransform of the parent object, if it has one.
    RectTransform* parentRect() const;
    // The canvas this element belongs to (nearest on the object or above).
    Canvas* canvas() const;

    void reflect(Fields& f) override {
        f("anchorMin", anchorMin);
        f("anchorMax", anchorMax);
        f("pivot", pivot);
        f("anchoredPosition", anchoredPosition3D);
        f("sizeDelta", sizeDelta);
    }
};

// The local placement of a child rectangle inside a parent rectangle (both in
// the parent's units, parent origin at its pivot): the child's own rectangle
// and the child-to-parent matrix. Exposed for layout tests and widgets.
RectPlacement layoutInParent(const Rect& parentRect, const RectTransform& child);

}  // namespace engine
