// Slider value rules and pointer control.

#include <gtest/gtest.h>

#include "engine/ui/pointer_dispatcher.h"
#include "engine/ui/slider.h"
#include "ui_scene.h"

using namespace engine;

namespace {

// Checks how a Slider limits, rounds and reports its value, and how presses and drags along its
// track set it. Each test gets its own track, 200 pixels wide and centred on the 800 by 600
// screen, and a listener that appends the raised values to one list, so a test can compare the
// exact sequence of notifications. The base SetUp has to run first, since it fixes the screen size
// that the pointer coordinates rely on.
class UiSlider : public ui_test::UiScene {
protected:
    void SetUp() override {
        UiScene::SetUp();
        Canvas* c = canvas();
        Image* track = image(c->object(), "Slider", {0, 0}, {200, 20});  // x 300 .. 500
        slider = track->object().addComponent<Slider>();
        changes = slider->onValueChanged.subscribe([this](float v) { raised.push_back(v); });
    }
    Slider* slider = nullptr;
    std::vector<float> raised;
    Subscription changes;
};

struct ValueCase {
    float min, max;
    bool whole;
    float set;
    float expected;
};

TEST_F(UiSlider, ValuesFollowTheRules) {
    // 7.5 and 6.5 lie halfway between whole numbers and go to the even neighbour, 8 and 6. A
    // reversed range still limits: between 10 and 0, 5 stays and 12 becomes 10.
    const ValueCase cases[] = {
        {0, 1, false, 0.25f, 0.25f},  {0, 1, false, 3.0f, 1.0f},   {0, 1, false, -2.0f, 0.0f},
        {0, 20, true, 7.6f, 8.0f},    {0, 20, true, 7.5f, 8.0f},   {0, 20, true, 6.5f, 6.0f},
        {0, 20, false, 7.6f, 7.6f},   {10, 0, false, 5.0f, 5.0f},  {10, 0, false, 12.0f, 10.0f},
        {-5, -1, true, -3.4f, -3.0f}, {2, 2, false, 9.0f, 2.0f},
    };
    for (const auto& c : cases) {
        // One slider serves all cases, so setting the ends may already move the value left by the
        // case before; only the value after setValue is compared.
        slider->setMinValue(c.min);
        slider->setMaxValue(c.max);
        slider->setWholeNumbers(c.whole);
        slider->setValue(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.expected) << c.min << ".." << c.max << (c.whole ? " whole " : " ") << c.set;
    }
}

TEST_F(UiSlider, RaisesOnlyWhenTheValueChanges) {
    slider->setValue(0.5f);
    slider->setValue(0.5f);
    slider->setValue(7.0f);  // limited to 1
    slider->setValue(1.0f);
    slider->setValue(std::nanf(""));
    slider->setValueSilently(0.2f);
    EXPECT_EQ(raised, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_FLOAT_EQ(slider->value(), 0.2f);
}

TEST_F(UiSlider, NarrowingTheRangeMovesTheValueAndTellsListeners) {
    slider->setMaxValue(20.0f);
    slider->setValue(15.0f);
    raised.clear();
    slider->setMaxValue(10.0f);
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
    slider->setMaxValue(30.0f);
    EXPECT_FLOAT_EQ(slider->value(), 10.0f) << "widening never moves it";
    slider->setValue(10.4f);
    slider->setWholeNumbers(true);
    // 10 comes from narrowing, 10.4 from setValue, and the last 10 from rounding when whole
    // numbers are switched on.
    EXPECT_EQ(raised, (std::vector<float>{10.0f, 10.4f, 10.0f}));
}

TEST_F(UiSlider, NormalisedValueHandlesEmptyRanges) {
    slider->setMaxValue(4.0f);
    slider->setValue(1.0f);
    EXPECT_FLOAT_EQ(slider->fraction(), 0.25f);
    // Both ends are now 0, so dividing by the length of the range would be 0 / 0.
    slider->setMaxValue(0.0f);
    EXPECT_FLOAT_EQ(slider->fraction(), 0.0f);
}

TEST_F(UiSlider, PressingAndDraggingSetTheValueAlongTheTrack) {
    slider->setMaxValue(20.0f);
    PointerInput input;
    // x 350 is 50 of 200 pixels along the track: 0.25 * 20 = 5.
    input.press(kMousePointer, {350, 300});
    scene.system<PointerDispatcher>().process(input);
    EXPECT_FLOAT_EQ(slider->value(), 5.0f);
    // The track covers y 290 to 310, so a drag that began on it goes on after the pointer has left
    // it.
    input.move(kMousePointer, {480, 330});
    input.move(kMousePointer, {900, 330});
    scene.system<PointerDispatcher>().process(input);
    EXPECT_FLOAT_EQ(slider->value(), 20.0f) << "dragging beyond the end keeps the maximum";
    input.release(kMousePointer, {900, 330});
    // Seen from the right the same point is three quarters along: 0.75 * 20 = 15.
    slider->direction = SliderDirection::RightToLeft;
    input.press(kMousePointer, {350, 300});
    scene.system<PointerDispatcher>().process(input);
    EXPECT_FLOAT_EQ(slider->value(), 15.0f);
    slider->interactable = false;
    // A drag still in force would give 0.25 * 20 = 5 here.
    input.move(kMousePointer, {450, 300});
    scene.system<PointerDispatcher>().process(input);
    EXPECT_FLOAT_EQ(slider->value(), 15.0f) << "not while it is not interactable";
}

TEST_F(UiSlider, FillFollowsTheValue) {
    // Anchors from corner to corner with no extra size stretch the fill over the track, so an
    // anchorMax.x of 0.3 makes it 0.3 * 200 = 60 pixels wide.
    RectTransform* fill = rect(slider->object(), "Fill", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    slider->fill = Handle<RectTransform>(fill);
    slider->setValue(0.3f);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.3f);
    EXPECT_NEAR(fill->screenRect().size.x, 60.0f, 1e-3f);
}

}  // namespace
