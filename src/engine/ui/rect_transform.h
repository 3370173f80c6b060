#pragma once
// Placement of a user-interface element relative to its parent rectangle:
// anchors (fractions of the parent), pivot (fraction of itself), the anchored
// position of the pivot from the anchors (x, y in pixels; z for depth) and the
// size beyond the anchors. The widget layer computes screen rectangles from it.

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {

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

    void reflect(Fields& f) override {
        f("anchorMin", anchorMin);
        f("anchorMax", anchorMax);
        f("pivot", pivot);
        f("anchoredPosition", anchoredPosition3D);
        f("sizeDelta", sizeDelta);
    }
};

}  // namespace engine
