// What an action reads for a given device state: keys, sticks and triggers
// through their dead zones, composites and processors.

#include <gtest/gtest.h>

#include <functional>

#include "engine/input/touchscreen.h"
#include "input_fixture.h"

using namespace engine::input;
using input_test::singleAction;

namespace {

// One row of the table: the action to build, the input to feed it and the value it must show after
// a single update.
struct ValueCase {
    const char* name;
    // Also decides the action's type in the test body: "button" makes a button action, anything
    // else a value action.
    const char* expected;  // expected control type of the action
    const char* bindings;  // JSON array
    const char* processors;
    std::function<void(InputSystem&)> feed;
    // Actions with a single value are read as a vector as well, with the value in x and 0 in y.
    glm::vec2 value;  // what the action reads after one update
};

// Queues full actuation by path, which also serves for buttons that are not keys, such as the left
// side of the dpad.
void key(InputSystem& s, const char* path) { s.queue(path, 1.0f); }

// Dead zones come first: stick x at -0.525 becomes -(0.525 - 0.125) / 0.8 = -0.5, and 0.95 is
// capped at 1. A binding's processors follow: trigger 0.325 gives 0.25, which normalize(min=0,
// max=0.5) turns into 0.5. The action's processors come last, in the order written: key 1 is
// scaled to 3, inverted to -3 and clamped to -2. Run before the binding's, they would give -3.
const ValueCase kCases[] = {
    {"KeyOnAxisReadsOne", "axis", R"J([{"path": "<Keyboard>/w"}])J", "", [](InputSystem& s) { key(s, "<Keyboard>/w"); },
     {1, 0}},
    {"OtherKeyLeavesRest", "axis", R"J([{"path": "<Keyboard>/w"}])J", "", [](InputSystem& s) { key(s, "<Keyboard>/s"); },
     {0, 0}},
    {"NumpadKey", "axis", R"J([{"path": "<Keyboard>/numpad8"}])J", "",
     [](InputSystem& s) { key(s, "<Keyboard>/numpad8"); }, {1, 0}},
    {"StickInsideDeadZoneReadsZero", "axis", R"J([{"path": "<Gamepad>/leftStick/x"}])J", "",
     [](InputSystem& s) { s.queue("<Gamepad>/leftStick/x", 0.1f); }, {0, 0}},
    {"StickHalfIsRescaled", "axis", R"J([{"path": "<Gamepad>/leftStick/x"}])J", "",
     [](InputSystem& s) { s.queue("<Gamepad>/leftStick/x", -0.525f); }, {-0.5f, 0}},
    {"StickBeyondMaxReadsFull", "axis", R"J([{"path": "<Gamepad>/leftStick/x"}])J", "",
     [](InputSystem& s) { s.queue("<Gamepad>/leftStick/x", 0.95f); }, {1, 0}},
    // The stick dead zone is radial: the x axis of a diagonal follows the stick's length.
    {"StickAxisFollowsRadialDeadZone", "axis", R"J([{"path": "<Gamepad>/leftStick/x"}])J", "",
     [](InputSystem& s) { s.queue("<Gamepad>/leftStick", InputValue::vector2({0.6f, 0.8f})); }, {0.6f, 0}},
    {"TriggerInsideDeadZoneReadsZero", "axis", R"J([{"path": "<Gamepad>/rightTrigger"}])J", "",
     [](InputSystem& s) { s.queue("<Gamepad>/rightTrigger", 0.1f); }, {0, 0}},
    {"TriggerHalfTravel", "axis", R"J([{"path": "<Gamepad>/rightTrigger"}])J", "",
     [](InputSystem& s) { s.queue("<Gamepad>/rightTrigger", 0.525f); }, {0.5f, 0}},
    {"CompositeNegativeSide", "axis",
     R"J([{"composite": "axis", "parts": [{"name": "negative", "path": "<Keyboard>/a"},
                                         {"name": "positive", "path": "<Keyboard>/d"}]}])J",
     "", [](InputSystem& s) { key(s, "<Keyboard>/a"); }, {-1, 0}},
    {"CompositeBothSidesCancel", "axis",
     R"J([{"composite": "axis", "parts": [{"name": "negative", "path": "<Keyboard>/a"},
                                         {"name": "positive", "path": "<Keyboard>/d"}]}])J",
     "",
     [](InputSystem& s) {
         // The two sides are added, -1 + 1 = 0, so holding both keys stands still.
         key(s, "<Keyboard>/a");
         key(s, "<Keyboard>/d");
     },
     {0, 0}},
    {"CompositePositiveSideWins", "axis",
     R"J([{"composite": "axis(whichSideWins=positive)", "parts": [{"name": "negative", "path": "<Keyboard>/a"},
                                                                {"name": "positive", "path": "<Keyboard>/d"}]}])J",
     "",
     [](InputSystem& s) {
         // The same two keys as in the case before; only whichSideWins=positive in the composite
         // turns the result from 0 into 1.
         key(s, "<Keyboard>/a");
         key(s, "<Keyboard>/d");
     },
     {1, 0}},
    {"CompositePartWithTwoKeys", "axis",
     R"J([{"composite": "axis", "parts": [{"name": "negative", "path": "<Keyboard>/a"},
                                         {"name": "negative", "path": "<Keyboard>/leftArrow"},
                                         {"name": "positive", "path": "<Keyboard>/d"}]}])J",
     "", [](InputSystem& s) { key(s, "<Keyboard>/leftArrow"); }, {-1, 0}},
    {"Vector2CompositeDiagonalIsUnitLength", "vector2",
     R"J([{"composite": "vector2", "parts": [{"name": "up", "path": "<Keyboard>/w"}, {"name": "down", "path": "<Keyboard>/s"},
                                            {"name": "left", "path": "<Keyboard>/a"}, {"name": "right", "path": "<Keyboard>/d"}]}])J",
     "",
     [](InputSystem& s) {
         // Up and right give (1, 1), whose length is about 1.414. Dividing by it leaves 0.7071 on
         // both axes, so a diagonal is no stronger than a straight direction.
         key(s, "<Keyboard>/w");
         key(s, "<Keyboard>/d");
     },
     {0.70710678f, 0.70710678f}},
    {"ScaledFullStickGivesFive", "vector2", R"J([{"path": "<Gamepad>/rightStick", "processors": "scale(factor=5)"}])J", "",
     [](InputSystem& s) { s.queue("<Gamepad>/rightStick", InputValue::vector2({1, 0})); }, {5, 0}},
    {"PerAxisScale", "vector2", R"J([{"path": "<Gamepad>/rightStick", "processors": "scale(x=2, y=-3)"}])J", "",
     [](InputSystem& s) { s.queue("<Gamepad>/rightStick", InputValue::vector2({0, -1})); }, {0, 3}},
    {"MouseDeltaScaledByHalf", "vector2", R"J([{"path": "<Mouse>/delta", "processors": "scale(factor=0.5)"}])J", "",
     [](InputSystem& s) { s.mouse()->queueMoveBy({8, -4}); }, {4, -2}},
    {"ActionProcessorsRunAfterBindings", "axis", R"J([{"path": "<Keyboard>/w", "processors": "scale(factor=3)"}])J",
     "invert, clamp(min=-2, max=2)", [](InputSystem& s) { key(s, "<Keyboard>/w"); }, {-2, 0}},
    {"NormalizeMapsRangeOntoUnit", "axis", R"J([{"path": "<Gamepad>/rightTrigger", "processors": "normalize(min=0, max=0.5)"}])J",
     "", [](InputSystem& s) { s.queue("<Gamepad>/rightTrigger", 0.325f); }, {0.5f, 0}},
    {"DpadAxis", "axis", R"J([{"path": "<Gamepad>/dpad/x"}])J", "", [](InputSystem& s) { key(s, "<Gamepad>/dpad/left"); },
     {-1, 0}},
    {"StickDirectionAsButton", "button", R"J([{"path": "<Gamepad>/leftStick/up"}])J", "",
     [](InputSystem& s) { s.queue("<Gamepad>/leftStick", InputValue::vector2({0, 1})); }, {1, 0}},
};

class BindingValues : public input_test::InputWorld, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(BindingValues, ActionReadsTheConditionedAndProcessedValue) {
    const ValueCase& c = GetParam();
    const std::string type = std::string(c.expected) == "button" ? "button" : "value";
    InputAction& a = action(load(singleAction(type, c.expected, c.bindings, c.processors)));
    // Input is queued after the action is loaded and enabled, and one update must be enough to
    // bring it through dead zone, composite and processors.
    c.feed(system);
    update();
    const glm::vec2 v = a.readVector2();
    // Rescaling and normalizing are float divisions, so results are compared with a small
    // tolerance and not for equality.
    EXPECT_NEAR(v.x, c.value.x, 1e-5f);
    EXPECT_NEAR(v.y, c.value.y, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(InputBindings, BindingValues, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

class InputBindingsWorld : public input_test::InputWorld {};

TEST_F(InputBindingsWorld, MostActuatedBindingDrivesAValueAction) {
    InputAction& a = action(load(singleAction(
        "value", "axis", R"J([{"path": "<Keyboard>/w"}, {"path": "<Gamepad>/rightTrigger"}])J")));
    // Half travel on the trigger reads 0.5. The key gives 1 and takes over while it is held,
    // although the trigger has not been let go.
    system.queue("<Gamepad>/rightTrigger", 0.525f);
    update();
    EXPECT_NEAR(a.readFloat(), 0.5f, 1e-5f);
    keyboard.queueKey("w", true);
    update();
    EXPECT_FLOAT_EQ(a.readFloat(), 1.0f);
    // Devices are compared by address: the active control must belong to this very keyboard, not
    // just to one like it.
    EXPECT_EQ(&a.activeControl()->device(), &keyboard);
    keyboard.queueKey("w", false);
    update();
    EXPECT_NEAR(a.readFloat(), 0.5f, 1e-5f);  // back to the trigger, still held
    EXPECT_EQ(&a.activeControl()->device(), &pad1);
}

TEST_F(InputBindingsWorld, MostActuatedOfTwoPadsWinsAndAnEqualRivalDoesNotTakeOver) {
    InputAction& a = action(load(singleAction("value", "axis", R"J([{"path": "<Gamepad>/leftStick/x"}])J")));
    // Strength is compared without the sign: pad1 gives 0.5 and pad2 gives -1, so pad2 drives the
    // action even though its value is the smaller number.
    pad1.queueValue("leftStick/x", 0.525f);
    pad2.queueValue("leftStick/x", -1.0f);
    update();
    EXPECT_FLOAT_EQ(a.readFloat(), -1.0f);
    // Both pads now have strength 1 in opposite directions. If a tie could change the driver, the
    // value would flip from -1 to 1 without pad2 having moved.
    pad1.queueValue("leftStick/x", 1.0f);  // equal strength: the pad already driving keeps the action
    update();
    EXPECT_FLOAT_EQ(a.readFloat(), -1.0f);
    EXPECT_EQ(&a.activeControl()->device(), &pad2);
}

TEST_F(InputBindingsWorld, TouchDeltaOfThePrimaryTouchFeedsAVectorAction) {
    // The touchscreen is added by the test itself, before the document that binds to it is loaded.
    Touchscreen& screen = system.addTouchscreen();
    InputAction& a = action(load(singleAction(
        "value", "vector2", R"J([{"path": "<Touchscreen>/delta", "processors": "scale(factor=0.5)"}])J")));
    // The begin only sets the starting point and adds no movement, wherever the finger lands. The
    // move from (100, 100) to (110, 96) gives (10, -4), which the factor 0.5 turns into (5, -2).
    screen.queueTouchBegin(7, {100, 100});
    screen.queueTouchMove(7, {110, 96});
    update();
    EXPECT_EQ(a.readVector2(), glm::vec2(5, -2));
    update();  // no movement in this update: the delta is back to zero
    EXPECT_EQ(a.readVector2(), glm::vec2(0, 0));
}

}  // namespace
