// The players' action documents: every binding reaches its action with the
// value the driver expects, and the second player's collection ignores the
// first player's devices.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/gamepad.h"
#include "engine/input/input_system.h"
#include "engine/input/keyboard.h"
#include "engine/input/mouse.h"
#include "engine/input/touchscreen.h"
#include "input/player_input_actions.h"

using namespace engine::input;
using input::P1Input;
using input::P2Input;
using input::PlayerInputCollection;

namespace {

// Both players' collections listen to one set of devices, so a queued event can reach either, and
// each test picks the collection it asks. Member order matters: system must exist before the
// device references, whose initialisers call it, and the devices are added before p1 and p2 are
// built.
class Bindings : public ::testing::Test {
protected:
    void SetUp() override {
        p1.Enable();
        p2.Enable();
        system.update();
    }
    // The two branches have different types, so p1 is cast to the shared base and p2 then converts
    // to it without a cast.
    PlayerInputCollection& collection(int player) { return player == 1 ? static_cast<PlayerInputCollection&>(p1) : p2; }
    // Gives any action as a vector: a Vector2 action as it is, a float action in x with y at 0. An
    // unknown action fails the test and returns (-99, -99), which matches no expected value,
    // instead of dereferencing null.
    glm::vec2 valueOf(int player, const std::string& action) {
        InputAction* a = collection(player).FindAction(action);
        EXPECT_NE(a, nullptr) << action;
        return a ? (a->expectedControl() == ExpectedControl::Vector2 ? a->readVector2() : glm::vec2(a->readFloat(), 0))
                 : glm::vec2(-99);
    }

    engine::LogCapture log;
    InputSystem system;
    Keyboard& keyboard = system.addKeyboard();
    Mouse& mouse = system.addMouse();
    Gamepad& pad = system.addGamepad("Pad", "pad-1");
    Touchscreen& touch = system.addTouchscreen();
    P1Input p1;
    P2Input p2;
};

// One row: set the control at path to input, then the player's action should read expected. For
// the right trigger, an expected value of -1 is only a marker for a range check, while for Steer
// it is the real value for left.
struct BindingCase {
    int player;
    const char* path;
    float input;
    const char* action;
    float expected;
};

// Each row presses one control, checks the action and releases the control again, so the next row
// starts from rest. Pad paths appear once per player, because both collections listen to the same
// pad and only the row's own player is checked.
TEST_F(Bindings, EveryButtonAndAxisBindingGivesItsValue) {
    const BindingCase cases[] = {
        {1, "<Keyboard>/w", 1, "Acceleration", 1},        {1, "<Keyboard>/upArrow", 1, "Acceleration", 1},
        {1, "<Gamepad>/rightTrigger", 0.6f, "Acceleration", -1},
        {1, "<Keyboard>/s", 1, "BrakeReverse", 1},        {1, "<Keyboard>/downArrow", 1, "BrakeReverse", 1},
        {1, "<Gamepad>/leftTrigger", 1, "BrakeReverse", 1},
        {1, "<Keyboard>/a", 1, "Steer", -1},              {1, "<Keyboard>/d", 1, "Steer", 1},
        {1, "<Keyboard>/leftArrow", 1, "Steer", -1},      {1, "<Keyboard>/rightArrow", 1, "Steer", 1},
        {1, "<Gamepad>/leftStick/x", -1, "Steer", -1},
        {1, "<Keyboard>/space", 1, "HandBrake", 1},       {1, "<Gamepad>/buttonEast", 1, "HandBrake", 1},
        {1, "<Keyboard>/leftShift", 1, "NextGear", 1},    {1, "<Keyboard>/rightShift", 1, "NextGear", 1},
        {1, "<Gamepad>/rightShoulder", 1, "NextGear", 1},
        {1, "<Keyboard>/leftCtrl", 1, "PrevGear", 1},     {1, "<Keyboard>/rightCtrl", 1, "PrevGear", 1},
        {1, "<Gamepad>/leftShoulder", 1, "PrevGear", 1},
        {1, "<Keyboard>/l", 1, "Lights", 1},              {1, "<Gamepad>/leftStickPress", 1, "Lights", 1},
        {1, "<Keyboard>/q", 1, "LeftTurnSignal", 1},      {1, "<Gamepad>/dpad/left", 1, "LeftTurnSignal", 1},
        {1, "<Keyboard>/e", 1, "RightTurnSignal", 1},     {1, "<Gamepad>/dpad/right", 1, "RightTurnSignal", 1},
        {1, "<Keyboard>/x", 1, "Alarm", 1},               {1, "<Gamepad>/dpad/up", 1, "Alarm", 1},
        {1, "<Keyboard>/r", 1, "ResetCar", 1},            {1, "<Gamepad>/buttonWest", 1, "ResetCar", 1},
        {1, "<Keyboard>/c", 1, "ChangeView", 1},          {1, "<Gamepad>/buttonNorth", 1, "ChangeView", 1},
        {1, "<Keyboard>/t", 1, "ConnectTrailer", 1},      {1, "<Gamepad>/dpad/down", 1, "ConnectTrailer", 1},
        {1, "<Keyboard>/f", 1, "Boost", 1},               {1, "<Gamepad>/buttonSouth", 1, "Boost", 1},
        {2, "<Keyboard>/numpad8", 1, "Acceleration", 1},  {2, "<Gamepad>/rightTrigger", 1, "Acceleration", 1},
        {2, "<Keyboard>/numpad5", 1, "BrakeReverse", 1},  {2, "<Gamepad>/leftTrigger", 1, "BrakeReverse", 1},
        {2, "<Keyboard>/numpad4", 1, "Steer", -1},        {2, "<Keyboard>/numpad6", 1, "Steer", 1},
        {2, "<Gamepad>/leftStick/x", 1, "Steer", 1},
        {2, "<Keyboard>/numpad0", 1, "HandBrake", 1},     {2, "<Gamepad>/buttonEast", 1, "HandBrake", 1},
        {2, "<Keyboard>/numpadPlus", 1, "NextGear", 1},   {2, "<Gamepad>/rightShoulder", 1, "NextGear", 1},
        {2, "<Keyboard>/numpadMinus", 1, "PrevGear", 1},  {2, "<Gamepad>/leftShoulder", 1, "PrevGear", 1},
        {2, "<Keyboard>/numpadMultiply", 1, "Lights", 1}, {2, "<Gamepad>/leftStickPress", 1, "Lights", 1},
        {2, "<Keyboard>/numpad7", 1, "LeftTurnSignal", 1}, {2, "<Gamepad>/dpad/left", 1, "LeftTurnSignal", 1},
        {2, "<Keyboard>/numpad9", 1, "RightTurnSignal", 1}, {2, "<Gamepad>/dpad/right", 1, "RightTurnSignal", 1},
        {2, "<Keyboard>/numpad2", 1, "Alarm", 1},         {2, "<Gamepad>/dpad/up", 1, "Alarm", 1},
        {2, "<Keyboard>/numpadDivide", 1, "ResetCar", 1}, {2, "<Gamepad>/buttonWest", 1, "ResetCar", 1},
        {2, "<Keyboard>/numpad1", 1, "ChangeView", 1},    {2, "<Gamepad>/buttonNorth", 1, "ChangeView", 1},
        {2, "<Keyboard>/numpadEnter", 1, "ConnectTrailer", 1}, {2, "<Gamepad>/dpad/down", 1, "ConnectTrailer", 1},
        {2, "<Keyboard>/numpad3", 1, "Boost", 1},         {2, "<Gamepad>/buttonSouth", 1, "Boost", 1},
    };
    for (const BindingCase& c : cases) {
        SCOPED_TRACE(std::string("P") + std::to_string(c.player) + " " + c.path);
        // A path that no device resolves stops the test here, since the checks below would
        // otherwise judge an action that received no input.
        ASSERT_TRUE(system.queue(c.path, c.input));
        system.update();
        InputAction* a = collection(c.player).FindAction(c.action);
        ASSERT_NE(a, nullptr);
        // Both conditions are needed: the expected value alone would also catch the left steering
        // rows, and the path alone would catch the second player's full pull, which must read
        // exactly 1.
        if (c.expected == -1.0f && std::string(c.path) == "<Gamepad>/rightTrigger") {
            // A trigger reports its travel after the pad's own conditioning.
            EXPECT_GT(a->readFloat(), 0.0f);
            // A pull of 0.6 may come out lower but not higher, so the test accepts a value above 0
            // and up to 0.6 without fixing the conditioning curve.
            EXPECT_LE(a->readFloat(), 0.6f);
        } else if (a->type() == ActionType::Button) {
            // Button actions are judged by their pressed state, so the expected column is not read
            // for these rows.
            EXPECT_TRUE(a->isPressed());
        } else {
            EXPECT_FLOAT_EQ(a->readFloat(), c.expected);
        }
        ASSERT_TRUE(system.queue(c.path, 0.0f));
        system.update();
        // Back in Waiting, the action has let go of this control. An action still held would blur
        // the next row, which often drives the same action from another key.
        EXPECT_EQ(a->phase(), ActionPhase::Waiting);
    }
}

// The stick is scaled by 5, and mouse and touch movement by 0.5. Full stick gives 5, a mouse move
// of (10, -4) gives (5, -2) and a touch drag of 8 gives 4. The stick turns both players' views,
// while mouse and touch reach only the first player.
TEST_F(Bindings, ViewDeltaScalesEachDevice) {
    pad.queueValue("rightStick", InputValue::vector2(glm::vec2(1.0f, 0.0f)));
    system.update();
    EXPECT_FLOAT_EQ(valueOf(1, "ViewDelta").x, 5.0f);
    EXPECT_FLOAT_EQ(valueOf(2, "ViewDelta").x, 5.0f);
    pad.queueValue("rightStick", InputValue::vector2(glm::vec2(0.0f, -1.0f)));
    system.update();
    EXPECT_FLOAT_EQ(valueOf(1, "ViewDelta").y, -5.0f);
    // The stick keeps its value until changed, so it is centred before the mouse is measured.
    pad.queueValue("rightStick", InputValue::vector2(glm::vec2(0.0f)));
    system.update();

    mouse.queueMoveBy(glm::vec2(10.0f, -4.0f));
    system.update();
    EXPECT_EQ(valueOf(1, "ViewDelta"), glm::vec2(5.0f, -2.0f));
    EXPECT_EQ(valueOf(2, "ViewDelta"), glm::vec2(0.0f));
    // An update without new motion lets the mouse delta lapse, so the touch reading below stands
    // alone.
    system.update();

    // The touch begins in an update of its own, giving the move a starting point: from x = 100 to
    // 108 is 8, which halves to 4.
    touch.queueTouchBegin(1, glm::vec2(100.0f, 100.0f));
    system.update();
    touch.queueTouchMove(1, glm::vec2(108.0f, 100.0f));
    system.update();
    EXPECT_EQ(valueOf(1, "ViewDelta"), glm::vec2(4.0f, 0.0f));
    EXPECT_EQ(valueOf(2, "ViewDelta"), glm::vec2(0.0f));
}

// The sides add up as -1 + 1 = 0. Releasing A alone must bring back 1 from the D key that is still
// held, without a new press of D.
TEST_F(Bindings, OppositeSteeringKeysTogetherGiveZero) {
    keyboard.queueKey("a", true);
    keyboard.queueKey("d", true);
    system.update();
    EXPECT_EQ(valueOf(1, "Steer").x, 0.0f);
    keyboard.queueKey("a", false);
    system.update();
    EXPECT_EQ(valueOf(1, "Steer").x, 1.0f);
}

TEST_F(Bindings, ReleasingTheRightTriggerCancelsAndReadsZero) {
    InputAction* a = p1.Input().Acceleration();
    // The callback writes to these vectors by reference. They are declared before sub, so they are
    // destroyed after it.
    std::vector<std::string> phases;
    std::vector<float> values;
    auto sub = a->cancelled.subscribe([&](const ActionContext& c) {
        phases.push_back(phaseName(c.phase));
        values.push_back(c.readFloat());
    });
    pad.queueValue("rightTrigger", 1.0f);
    system.update();
    pad.queueValue("rightTrigger", 0.0f);
    system.update();
    // A full pull and release must cancel exactly once. This is an ASSERT because values[0] is
    // read next.
    ASSERT_EQ(phases.size(), 1u);
    EXPECT_EQ(values[0], 0.0f);
    EXPECT_EQ(a->readFloat(), 0.0f);
}

// Listens to the started event of each of the second player's actions, then floods the devices
// with input meant for the first player. One event is enough to fail, and the recorded name tells
// which action took it.
TEST_F(Bindings, SecondPlayerIgnoresLettersArrowsMouseAndTouch) {
    std::vector<std::string> fired;
    std::vector<engine::Subscription> subs;
    for (InputAction* a : p2.actions())
        subs.push_back(a->started.subscribe([&fired, a](const ActionContext&) { fired.push_back(a->name()); }));
    // The letters are all held down together and not released, so the later mouse and touch
    // updates run with them still pressed.
    for (char k = 'a'; k <= 'z'; ++k) keyboard.queueKey(std::string(1, k), true);
    for (const char* k : {"upArrow", "downArrow", "leftArrow", "rightArrow", "space", "leftShift", "leftCtrl"})
        keyboard.queueKey(k, true);
    mouse.queueMoveBy(glm::vec2(30.0f, 30.0f));
    mouse.queueValue("leftButton", 1.0f);
    touch.queueTouchBegin(1, glm::vec2(10.0f, 10.0f));
    system.update();
    touch.queueTouchMove(1, glm::vec2(50.0f, 50.0f));
    system.update();
    // The streamed text is evaluated only when the check fails, and then fired has a front
    // element.
    EXPECT_TRUE(fired.empty()) << fired.front();
}

// Three orders must agree index by index: the collection's actions, kInputActionNames and the
// wrapper's accessors.
TEST_F(Bindings, WrapperShapeMatchesTheDocumentOrder) {
    auto view = p1.Input();
    const std::vector<InputAction*> all = p1.actions();
    ASSERT_EQ(all.size(), input::kInputActionNames.size());
    // Written out by hand in document order. The loop indexes this array up to all.size(), so a
    // new action needs its accessor here at the same position as its name.
    const InputAction* accessors[] = {view.Acceleration(), view.BrakeReverse(), view.Steer(), view.HandBrake(),
                                      view.NextGear(), view.PrevGear(), view.Lights(), view.LeftTurnSignal(),
                                      view.RightTurnSignal(), view.Alarm(), view.ResetCar(), view.ChangeView(),
                                      view.ViewDelta(), view.ConnectTrailer(), view.Boost()};
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i], accessors[i]) << i;
        EXPECT_EQ(all[i]->name(), input::kInputActionNames[i]);
        EXPECT_TRUE(p1.Contains(*all[i]));
        // The second player has actions with the same names, so this shows that Contains goes by
        // the action object and not by its name.
        EXPECT_FALSE(p2.Contains(*all[i]));
    }
    ASSERT_NE(p1.GamepadScheme(), nullptr);
    ASSERT_NE(p2.KeyboardScheme(), nullptr);
    EXPECT_EQ(p1.controlSchemes().size(), 2u);
    EXPECT_EQ(p1.asset()->name(), "P1Input");
    EXPECT_EQ(p2.asset()->name(), "P2Input");
    EXPECT_FALSE(log.contains(engine::LogLevel::Warning, "P1Input"));
    EXPECT_FALSE(log.contains(engine::LogLevel::Error, "P2Input"));
}

// Records every callback by action, through the interface registered with SetCallbacks.
class Recorder : public input::IInputActions {
public:
    std::vector<std::string> calls;
// RECORD(Lights) defines OnLights, which appends the name and the phase, such as "Lights started".
#define RECORD(Name) \
    void On##Name(const ActionContext& c) override { calls.push_back(std::string(#Name " ") + phaseName(c.phase)); }
    RECORD(Acceleration) RECORD(BrakeReverse) RECORD(Steer) RECORD(HandBrake) RECORD(NextGear) RECORD(PrevGear)
    RECORD(Lights) RECORD(LeftTurnSignal) RECORD(RightTurnSignal) RECORD(Alarm) RECORD(ResetCar) RECORD(ChangeView)
    RECORD(ViewDelta) RECORD(ConnectTrailer) RECORD(Boost)
#undef RECORD
};

// The interface is swapped while L is held. The first recorder gets the press, as started and
// performed in one update, and the second gets only the release. The first staying at two calls
// shows that it was detached and not merely joined by the second.
TEST_F(Bindings, SetCallbacksReplacesThePreviousInterface) {
    Recorder first, second;
    p1.Input().SetCallbacks(&first);
    keyboard.queueKey("l", true);
    system.update();
    EXPECT_EQ(first.calls, (std::vector<std::string>{"Lights started", "Lights performed"}));
    p1.Input().SetCallbacks(&second);
    keyboard.queueKey("l", false);
    system.update();
    EXPECT_EQ(first.calls.size(), 2u);
    EXPECT_EQ(second.calls, (std::vector<std::string>{"Lights cancelled"}));
    // Null detaches the second recorder, so the next press adds nothing to it. It also leaves p1
    // with no pointer to the recorders, which are locals and die before the fixture's p1.
    p1.Input().SetCallbacks(nullptr);
    keyboard.queueKey("l", true);
    system.update();
    EXPECT_EQ(second.calls.size(), 1u);
}

}  // namespace
