#pragma once
// Widget trees for UI tests, on a screen of a known size (restored afterwards).

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace ui_test {

class UiScene : public ::testing::Test {
protected:
    void SetUp() override { engine::screen::setSize({800, 600}); }
    void TearDown() override { engine::screen::setSize(engine::screen::kHeadlessSize); }

    engine::Canvas* canvas(int drawOrder = 0) {
        engine::SceneObject* o = scene.createObject("Canvas");
        auto* c = o->addComponent<engine::Canvas>();
        c->drawOrder = drawOrder;
        return c;
    }
    // A rectangle under `parent` (anchors at the parent's centre unless given).
    engine::RectTransform* rect(engine::SceneObject& parent, const char* name, glm::vec2 position, glm::vec2 size,
                                glm::vec2 anchorMin = {0.5f, 0.5f}, glm::vec2 anchorMax = {0.5f, 0.5f},
                                glm::vec2 pivot = {0.5f, 0.5f}) {
        engine::SceneObject* o = scene.createObject(name, &parent);
        auto* rt = o->addComponent<engine::RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        rt->setAnchoredPosition(position);
        rt->sizeDelta = size;
        return rt;
    }
    // A rectangle with an image, so that pointers can hit it.
    engine::Image* image(engine::SceneObject& parent, const char* name, glm::vec2 position, glm::vec2 size) {
        return rect(parent, name, position, size)->object().addComponent<engine::Image>();
    }

    engine::Scene scene;
};

// Rectangles compared to 1e-3 pixels.
inline ::testing::AssertionResult sameRect(const engine::Rect& a, const engine::Rect& b) {
    if (glm::all(glm::lessThan(glm::abs(a.min - b.min), glm::vec2(1e-3f))) &&
        glm::all(glm::lessThan(glm::abs(a.size - b.size), glm::vec2(1e-3f))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.min.x << ", " << a.min.y << ", " << a.size.x << ", " << a.size.y << ") vs ("
                                         << b.min.x << ", " << b.min.y << ", " << b.size.x << ", " << b.size.y << ")";
}

}  // namespace ui_test
