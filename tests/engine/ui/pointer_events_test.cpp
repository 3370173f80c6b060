// Pointer event sequences as widgets receive them.

#include <gtest/gtest.h>

#include "engine/ui/pointer_dispatcher.h"
#include "ui_scene.h"

using namespace engine;

namespace {

using Strings = std::vector<std::string>;

// Writes "<object>.<event>" for every pointer event it gets.
class Listener : public Component,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerEnterHandler,
                 public PointerExitHandler,
                 public PointerClickHandler,
                 public PointerDragHandler {
    SANDBOX_COMPONENT(Listener)
public:
    Strings* journal = nullptr;
    void onPointerDown(const PointerEvent& e) override { note("down", e); }
    void onPointerUp(const PointerEvent& e) override { note("up", e); }
    void onPointerEnter(const PointerEvent& e) override { note("enter", e); }
    void onPointerExit(const PointerEvent& e) override { note("exit", e); }
    void onPointerClick(const PointerEvent& e) override { note("click", e); }
    void onPointerDrag(const PointerEvent& e) override { note("drag", e); }
    PointerEvent last;

private:
    void note(const char* what, const PointerEvent& e) {
        last = e;
        if (journal) journal->push_back(object().name() + "." + what);
    }
};

// Only takes clicks (as a button does).
class ClickOnly : public Component, public PointerClickHandler {
    SANDBOX_COMPONENT(ClickOnly)
public:
    Strings* journal = nullptr;
    void onPointerClick(const PointerEvent&) override { journal->push_back(object().name() + ".click"); }
};

class Destroyer : public Component, public PointerDownHandler {
    SANDBOX_COMPONENT(Destroyer)
public:
    void onPointerDown(const PointerEvent&) override { scene().destroy(object()); }
};

class UiPointerEvents : public ui_test::UiScene {
protected:
    void SetUp() override {
        UiScene::SetUp();
        c = canvas();
        // Panel (200 x 200 at the centre) holds Button (50 x 50 at its centre).
        panel = listen(image(c->object(), "Panel", {0, 0}, {200, 200}));
        button = listen(image(panel->object(), "Button", {0, 0}, {50, 50}));
    }
    Listener* listen(Image* img) {
        auto* l = img->object().addComponent<Listener>();
        l->journal = &journal;
        return l;
    }
    void run() { scene.system<PointerDispatcher>().process(input); }

    static constexpr glm::vec2 kOutside{10, 10};
    static constexpr glm::vec2 kOnPanel{330, 300};
    static constexpr glm::vec2 kOnButton{400, 300};
    Canvas* c = nullptr;
    Listener* panel = nullptr;
    Listener* button = nullptr;
    PointerInput input;
    Strings journal;
};

TEST_F(UiPointerEvents, EnteringAChildEntersItsParentsFirst) {
    input.move(kMousePointer, kOutside);
    input.move(kMousePointer, kOnButton);
    input.move(kMousePointer, kOnPanel);
    input.move(kMousePointer, kOutside);
    run();
    EXPECT_EQ(journal, (Strings{"Panel.enter", "Button.enter", "Button.exit", "Panel.exit"}));
}

TEST_F(UiPointerEvents, PressAndReleaseOnTheSameWidgetClicks) {
    input.move(kMousePointer, kOnButton);
    input.press(kMousePointer, kOnButton);
    input.release(kMousePointer, kOnButton);
    run();
    EXPECT_EQ(journal, (Strings{"Panel.enter", "Button.enter", "Button.down", "Button.up", "Button.click"}));
    EXPECT_EQ(button->last.pressPosition, kOnButton);
}

TEST_F(UiPointerEvents, ReleasingElsewhereSendsUpToThePressedWidgetButNoClick) {
    input.press(kMousePointer, kOnButton);
    input.move(kMousePointer, kOnPanel);
    input.release(kMousePointer, kOnPanel);
    run();
    EXPECT_EQ(journal, (Strings{"Panel.enter", "Button.enter", "Button.down", "Button.exit", "Button.drag", "Button.up"}));
}

TEST_F(UiPointerEvents, ClickGoesToTheNearestClickHandlerAbove) {
    // A label on top of a widget that only takes clicks: the press lands on the
    // label, the click travels up to the widget.
    SceneObject& clicky = image(c->object(), "Clicky", {-300, 0}, {100, 100})->object();
    clicky.addComponent<ClickOnly>()->journal = &journal;
    image(clicky, "Label", {0, 0}, {80, 30});
    input.press(kMousePointer, {100, 300});
    input.release(kMousePointer, {100, 300});
    run();
    EXPECT_EQ(journal, (Strings{"Clicky.click"}));
}

TEST_F(UiPointerEvents, OnlyTheLeftButtonPresses) {
    input.press(kMousePointer, kOnButton, PointerButton::Right);
    input.release(kMousePointer, kOnButton, PointerButton::Right);
    run();
    EXPECT_EQ(journal, (Strings{"Panel.enter", "Button.enter"}));
}

TEST_F(UiPointerEvents, TouchesAreTrackedApartAndLeaveWhenLifted) {
    input.press(3, kOnButton);
    input.press(7, kOnPanel);
    input.release(3, kOnButton);
    run();
    EXPECT_EQ(journal, (Strings{"Panel.enter", "Button.enter", "Button.down", "Panel.enter", "Panel.down", "Button.up",
                                "Button.click", "Button.exit", "Panel.exit"}));
    EXPECT_EQ(button->last.pointerId, 3);
    EXPECT_TRUE(button->last.isTouch());
    journal.clear();
    input.leave(7);
    run();
    EXPECT_EQ(journal, (Strings{"Panel.up", "Panel.exit"})) << "a lost touch releases without a click";
}

TEST_F(UiPointerEvents, DestroyedTargetsAreSkipped) {
    input.press(kMousePointer, kOnButton);
    run();
    journal.clear();
    scene.destroy(button->object());
    scene.processDestroyed();
    input.release(kMousePointer, kOnButton);
    run();
    EXPECT_EQ(journal, (Strings{}));
}

TEST_F(UiPointerEvents, HandlersMayDestroyWidgetsWhileEventsAreDelivered) {
    button->object().addComponent<Destroyer>();
    input.press(kMousePointer, kOnButton);
    input.release(kMousePointer, kOnButton);
    run();
    scene.processDestroyed();
    input.move(kMousePointer, kOnButton);
    run();
    EXPECT_EQ(journal.front(), "Panel.enter");
    EXPECT_NE(std::find(journal.begin(), journal.end(), "Button.down"), journal.end());
}

}  // namespace
