// Buttons: clicks and state tints.

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/pointer_dispatcher.h"
#include "ui_scene.h"

using namespace engine;

namespace {

class UiButton : public ui_test::UiScene {
protected:
    void SetUp() override {
        UiScene::SetUp();
        graphic = image(canvas()->object(), "Button", {0, 0}, {100, 40});
        button = graphic->object().addComponent<Button>();
        clicks = button->onClick.subscribe([this] { ++clicked; });
    }
    void run() { scene.system<PointerDispatcher>().process(input); }

    Image* graphic = nullptr;
    Button* button = nullptr;
    int clicked = 0;
    Subscription clicks;
    PointerInput input;
};

TEST_F(UiButton, ClickRaisesOnlyWhileInteractable) {
    input.press(kMousePointer, {400, 300});
    input.release(kMousePointer, {400, 300});
    run();
    EXPECT_EQ(clicked, 1);
    button->interactable = false;
    input.press(kMousePointer, {400, 300});
    input.release(kMousePointer, {400, 300});
    run();
    button->click();
    EXPECT_EQ(clicked, 1);
    button->interactable = true;
    button->setEnabled(false);
    button->click();
    EXPECT_EQ(clicked, 1) << "a switched-off button does not click";
}

TEST_F(UiButton, TintFollowsTheState) {
    const ColorTints& t = button->colors;
    graphic->color = Color(0.5f, 0.5f, 1.0f, 1.0f);
    input.move(kMousePointer, {400, 300});
    run();
    EXPECT_EQ(graphic->tint(), t.highlightedColor);
    input.press(kMousePointer, {400, 300});
    run();
    EXPECT_EQ(graphic->tint(), t.pressedColor);
    input.release(kMousePointer, {400, 300});
    input.move(kMousePointer, {10, 10});
    run();
    EXPECT_EQ(graphic->tint(), t.normalColor);
    button->interactable = false;
    button->applyTint();
    EXPECT_EQ(graphic->tint(), t.disabledColor);
    EXPECT_EQ(graphic->drawColor(), graphic->color * t.disabledColor) << "the own colour is kept and tinted";
    EXPECT_EQ(graphic->color, Color(0.5f, 0.5f, 1.0f, 1.0f));
}

}  // namespace
