// Screen rectangles from anchors, pivots, sizes, positions and parents.

#include <gtest/gtest.h>

#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "ui_scene.h"

using namespace engine;
using ui_test::sameRect;

namespace {

class UiRectLayout : public ui_test::UiScene {};

struct LayoutCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Rect screen;  // expected, on the 800 x 600 screen
};

TEST_F(UiRectLayout, AnchorsPivotAndSizeInTheCanvas) {
    const LayoutCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, Rect(350, 275, 100, 50)},
        {"centred and moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 50}, Rect(360, 255, 100, 50)},
        {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {20, 20}, {100, 50}, Rect(20, 20, 100, 50)},
        {"upper-right, pivot at its own corner", {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 50}, Rect(680, 530, 100, 50)},
        {"stretched over everything", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, Rect(0, 0, 800, 600)},
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, Rect(20, 10, 760, 580)},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 60}, Rect(0, 10, 800, 60)},
        {"right half, pivot off-centre", {0.5f, 0}, {1, 1}, {0, 0}, {5, 0}, {0, 0}, Rect(405, 0, 400, 600)},
        {"negative size", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-10, 10}, Rect(405, 295, -10, 10)},
    };
    Canvas* c = canvas();
    for (const auto& k : cases) {
        RectTransform* rt = rect(c->object(), k.name, k.position, k.sizeDelta, k.anchorMin, k.anchorMax, k.pivot);
        const auto corners = rt->screenCorners();
        const Rect fromCorners(corners[0], corners[2] - corners[0]);
        EXPECT_TRUE(sameRect(fromCorners, k.screen)) << k.name;
    }
}

TEST_F(UiRectLayout, ChildrenLayOutInTheirParentsRectangle) {
    Canvas* c = canvas();
    RectTransform* panel = rect(c->object(), "Panel", {0, 0}, {200, 100}, {0, 0}, {0, 0}, {0, 0});
    RectTransform* inner = rect(panel->object(), "Inner", {0, 0}, {-20, -20}, {0, 0}, {1, 1});
    RectTransform* corner = rect(inner->object(), "Corner", {0, 0}, {10, 10}, {1, 1}, {1, 1}, {1, 1});
    EXPECT_TRUE(sameRect(panel->screenRect(), Rect(0, 0, 200, 100)));
    EXPECT_TRUE(sameRect(inner->screenRect(), Rect(10, 10, 180, 80)));
    EXPECT_TRUE(sameRect(corner->screenRect(), Rect(180, 80, 10, 10)));
    panel->setAnchoredPosition({100, 50});
    EXPECT_TRUE(sameRect(corner->screenRect(), Rect(280, 130, 10, 10))) << "moving a parent moves the subtree";
}

TEST_F(UiRectLayout, TransformScaleAndRotationApplyAroundThePivot) {
    Canvas* c = canvas();
    RectTransform* dash = rect(c->object(), "Dashboard", {0, 0}, {100, 40}, {1, 0}, {1, 0}, {1, 0});
    dash->transform().setLocalScale(glm::vec3(0.5f));
    EXPECT_TRUE(sameRect(dash->screenRect(), Rect(750, 0, 50, 20))) << "shrinks towards its pivot at the corner";

    RectTransform* needle = rect(c->object(), "Needle", {0, 0}, {100, 10}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f});
    needle->transform().setLocalRotation(angleAxis(90.0f, {0, 0, 1}));
    const auto corners = needle->screenCorners();
    // Pointing right at rest, a positive turn about +Z points it up the screen.
    const glm::vec2 tip = (corners[2] + corners[3]) * 0.5f;
    EXPECT_NEAR(tip.x, 400.0f, 1e-3f);
    EXPECT_NEAR(tip.y, 400.0f, 1e-3f);
    EXPECT_TRUE(needle->containsScreenPoint({400, 380}));
    EXPECT_FALSE(needle->containsScreenPoint({480, 300})) << "where it pointed before turning";
}

TEST_F(UiRectLayout, ReferenceResolutionScalesTheCanvas) {
    struct Case {
        glm::ivec2 screen;
        float match;
        float scale;
    } cases[] = {
        {{1280, 720}, 0.0f, 1.0f},  {{2560, 1440}, 0.0f, 2.0f}, {{2560, 720}, 0.0f, 2.0f},
        {{2560, 720}, 1.0f, 1.0f},  {{2560, 720}, 0.5f, std::sqrt(2.0f)},
    };
    Canvas* c = canvas();
    c->referenceSize = {1280, 720};
    RectTransform* box = rect(c->object(), "Box", {-20, 20}, {100, 50}, {1, 0}, {1, 0}, {1, 0});
    for (const auto& k : cases) {
        screen::setSize(k.screen);
        c->heightWeight = k.match;
        EXPECT_NEAR(c->effectiveScale(), k.scale, 1e-4f) << k.screen.x << "x" << k.screen.y << " match " << k.match;
        const Rect r = box->screenRect();
        EXPECT_NEAR(r.max().x, static_cast<float>(k.screen.x) - 20.0f * k.scale, 1e-2f);
        EXPECT_NEAR(r.size.x, 100.0f * k.scale, 1e-2f);
    }
}

TEST_F(UiRectLayout, ViewportCanvasFollowsItsCamera) {
    SceneObject* camObject = scene.createObject("Camera");
    auto* cam = camObject->addComponent<Camera>();
    cam->viewport = Rect(0.0f, 0.5f, 1.0f, 0.5f);  // upper half
    Canvas* c = canvas();
    c->mode = CanvasMode::Viewport;
    c->camera = Handle<Camera>(cam);
    RectTransform* corner = rect(c->object(), "Corner", {0, 0}, {10, 10}, {1, 0}, {1, 0}, {1, 0});
    EXPECT_TRUE(sameRect(corner->screenRect(), Rect(790, 300, 10, 10)));
    cam->setEnabled(false);
    EXPECT_TRUE(sameRect(corner->screenRect(), Rect(790, 0, 10, 10))) << "the whole screen while the camera is off";
}

TEST_F(UiRectLayout, ElementsUnderPlainObjectsUseTheCanvasAbove) {
    Canvas* c = canvas();
    c->unitScale = 2.0f;
    SceneObject* group = scene.createObject("Group", &c->object());  // no RectTransform
    RectTransform* rt = rect(*group, "Box", {0, 0}, {10, 10}, {0, 0}, {0, 0}, {0, 0});
    EXPECT_TRUE(sameRect(rt->screenRect(), Rect(0, 0, 20, 20)));
    SceneObject* loose = scene.createObject("Loose");
    RectTransform* outside = rect(*loose, "Outside", {0, 0}, {10, 10}, {1, 1}, {1, 1}, {1, 1});
    EXPECT_TRUE(sameRect(outside->screenRect(), Rect(790, 590, 10, 10))) << "no canvas: the screen, one unit per pixel";
}

TEST_F(UiRectLayout, ScreenPointsMapIntoTheRectanglesOwnSpace) {
    Canvas* c = canvas();
    RectTransform* rt = rect(c->object(), "Box", {0, 0}, {100, 50}, {0, 0}, {0, 0}, {0, 0});
    const auto local = rt->screenToLocal({25, 10});
    ASSERT_TRUE(local);
    EXPECT_EQ(*local, glm::vec2(25, 10)) << "origin at the pivot";
    rt->transform().setLocalScale(glm::vec3(0.0f));
    EXPECT_FALSE(rt->screenToLocal({25, 10})) << "scaled to nothing";
    EXPECT_FALSE(rt->containsScreenPoint({0, 0}));
}

}  // namespace
