// Which widgets are under a screen point, front to back.

#include <gtest/gtest.h>

#include "engine/math/math.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_raycast.h"
#include "ui_scene.h"

using namespace engine;

namespace {

// Checks which widgets lie under a screen point and in what order they are returned. Each test
// builds a small tree on the 800 by 600 screen and mostly compares the whole list of names, so a
// missing, extra or misplaced hit fails alike. Positions are offsets from the parent's centre: a
// widget at (0, 0) under the canvas is found at (400, 300).
class UiRaycast : public ui_test::UiScene {
protected:
    std::vector<std::string> namesAt(glm::vec2 p) {
        std::vector<std::string> out;
        for (const auto& h : raycastWidgets(scene, p)) out.push_back(h.object->name());
        return out;
    }
    using Names = std::vector<std::string>;
};

TEST_F(UiRaycast, LaterSiblingsAndChildrenAreInFront) {
    Canvas* c = canvas();
    Image* back = image(c->object(), "Back", {0, 0}, {400, 400});
    image(back->object(), "Child", {0, 0}, {100, 100});
    image(c->object(), "Front", {50, 0}, {100, 100});
    // Back spans x 200 .. 600, Child 350 .. 450, Front 400 .. 500.
    EXPECT_EQ(namesAt({370, 300}), (Names{"Child", "Back"}));
    // Front comes later than Back in the canvas, so it is ahead of Back's child as well as of Back
    // itself.
    EXPECT_EQ(namesAt({420, 300}), (Names{"Front", "Child", "Back"}));
    EXPECT_EQ(namesAt({470, 300}), (Names{"Front", "Back"}));
    EXPECT_EQ(namesAt({250, 300}), (Names{"Back"}));
    EXPECT_TRUE(namesAt({10, 10}).empty());
}

TEST_F(UiRaycast, HigherSortOrderCanvasesAreInFront) {
    // The canvases are not created in sorted order, so the order of creation alone cannot give the
    // expected list.
    Canvas* top = canvas(10);
    Canvas* bottom = canvas(-3);
    Canvas* middle = canvas(0);
    image(top->object(), "Top", {0, 0}, {50, 50});
    image(bottom->object(), "Bottom", {0, 0}, {50, 50});
    image(middle->object(), "Middle", {0, 0}, {50, 50});
    EXPECT_EQ(namesAt({400, 300}), (Names{"Top", "Middle", "Bottom"}));
}

TEST_F(UiRaycast, OnlyLiveRaycastTargetsCount) {
    Canvas* c = canvas();
    image(c->object(), "Solid", {0, 0}, {100, 100});
    // This and the widgets below share Solid's rectangle and come after it, so one that counted
    // would appear ahead of it.
    image(c->object(), "Ghost", {0, 0}, {100, 100})->pointerTarget = false;
    image(c->object(), "Off", {0, 0}, {100, 100})->setEnabled(false);
    image(c->object(), "Hidden", {0, 0}, {100, 100})->object().setActive(false);
    rect(c->object(), "NoGraphic", {0, 0}, {100, 100});
    // Nothing is switched off on the label: a Text takes no hits as created.
    auto* label = rect(c->object(), "Label", {0, 0}, {100, 100})->object().addComponent<Text>();
    label->text = "labels let clicks through";
    EXPECT_EQ(namesAt({400, 300}), (Names{"Solid"}));
    EXPECT_FALSE(isPointerOverWidget(scene, {10, 10}));
    EXPECT_TRUE(isPointerOverWidget(scene, {400, 300}));
}

TEST_F(UiRaycast, DisabledCanvasTakesNoHits) {
    Canvas* c = canvas();
    image(c->object(), "Box", {0, 0}, {100, 100});
    SceneObject* inner = &rect(c->object(), "Inner", {200, 0}, {100, 100})->object();
    auto* nested = inner->addComponent<Canvas>();
    image(*inner, "Nested", {0, 0}, {50, 50});
    EXPECT_EQ(namesAt({600, 300}), (Names{"Nested"})) << "a canvas inside another belongs to its tree";
    // Switching off the inner canvas removes its own widgets; the outer one is still enabled at
    // this point.
    nested->setEnabled(false);
    EXPECT_TRUE(namesAt({600, 300}).empty());
    c->setEnabled(false);
    EXPECT_TRUE(namesAt({400, 300}).empty());
}

TEST_F(UiRaycast, RotatedWidgetsAreHitWhereTheyAreDrawn) {
    Canvas* c = canvas();
    Image* bar = image(c->object(), "Bar", {0, 0}, {200, 20});
    // A quarter turn makes the bar span x 390 to 410 and y 200 to 400, so (400, 380) is now on it
    // and (480, 300), inside the unturned bar, is not.
    bar->transform().setLocalRotation(angleAxis(90.0f, {0, 0, 1}));
    EXPECT_EQ(namesAt({400, 380}), (Names{"Bar"}));
    EXPECT_TRUE(namesAt({480, 300}).empty());
}

}  // namespace
