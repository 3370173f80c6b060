// The phone's controls: press and slide-over buttons fed by fingers and the
// mouse, the steering wheel's angle and return, tilt steering, the layout
// switcher and the sliding panel; and the mobile rig, where a finger on the
// throttle drives the car.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/engine_types.h"
#include "engine/input/accelerometer.h"
#include "engine/input/gamepad.h"
#include "engine/input/input_control.h"
#include "engine/input/input_system.h"
#include "engine/input/keyboard.h"
#include "engine/input/touchscreen.h"
#include "engine/platform/platform.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_dispatcher.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "foundation/foundation_types.h"
#include "foundation/settings.h"
#include "game/game_controller.h"
#include "game/game_types.h"
#include "input/accelerometer_control.h"
#include "input/input_game_types.h"
#include "input/mobile_buttons_panel.h"
#include "input/mobile_ui.h"
#include "input/on_screen_button_custom.h"
#include "input/on_screen_trigger_enter_exit.h"
#include "input/steer_wheel_control_ui.h"
#include "input/user_input.h"
#include "vehicle/car_controller.h"
#include "vehicle/vehicle_types.h"

using engine::SceneObject;

namespace {

// Feeds fingers and mouse presses to the on-screen controls and checks what comes out at the
// virtual gamepad, on the widgets and in the car. A finger is reported twice under one id, to the
// touch screen and to the widget pointers, because a control is pressed through the pointer but
// follows the touch. The value it sends reaches the pad one input update later, which is why many
// checks wait an extra frame. Most fixtures build bare widgets on an empty canvas, while the last
// one loads a whole scene with the mobile rig. Screen size, pointer state and the forced platform
// are global, so they have to be put back after use.
class TouchControls : public ::testing::Test {
protected:
    void SetUp() override {
        engine::registerEngineTypes();
        vehicle::registerVehicleTypes();
        game::registerGameTypes();
        input::registerInputGameTypes();
        engine::Time::reset();
        // The finger positions in the tests are pixels on a screen of this size.
        engine::screen::setSize({1280, 720});
        engine::pointerInput().clear();
        input.attach(runtime);
        engine::installWidgetInput(runtime);
        canvas = runtime.scene().createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
    }
    void TearDown() override {
        // Pointer state outlives the fixture, so a press left behind would carry over into the
        // next test.
        engine::pointerInput().clear();
        engine::screen::setSize(engine::screen::kHeadlessSize);
    }
    // A widget with its lower left corner at `corner` (screen pixels).
    SceneObject* widget(const char* name, glm::vec2 corner, glm::vec2 size, SceneObject* parent = nullptr) {
        SceneObject* o = runtime.scene().createObject(name, parent ? parent : canvas);
        auto* rect = o->addComponent<engine::RectTransform>();
        // With anchors and pivot all at zero, the anchored position is the offset of the widget's
        // lower left corner from that of its parent.
        rect->anchorMin = rect->anchorMax = rect->pivot = glm::vec2(0.0f);
        rect->setAnchoredPosition(corner);
        rect->sizeDelta = size;
        o->addComponent<engine::Image>();
        return o;
    }
    // Puts a control on a new widget and points it at the input it writes. With the path
    // "<Gamepad>/rightTrigger", for example, the result can be read back through
    // padValue("rightTrigger").
    template <class Control>
    Control* control(const char* name, const char* path, glm::vec2 corner, glm::vec2 size, SceneObject* parent = nullptr) {
        Control* c = widget(name, corner, size, parent)->template addComponent<Control>();
        c->setControlPathInternal(path);
        return c;
    }
    // The same rectangle placed by its centre, which the wheel turns about.
    static void centreOnPivot(engine::Component& c) {
        auto* rect = c.object().getComponent<engine::RectTransform>();
        rect->pivot = glm::vec2(0.5f);
        // Moving the pivot alone would shift the rectangle by half its size, so the position makes
        // up for it. A 200 pixel square with its corner at (200, 200) gets its pivot at (300, 300)
        // and covers the same pixels.
        rect->setAnchoredPosition(rect->anchoredPosition() + 0.5f * rect->sizeDelta);
    }
    // A finger as the window gives it: on the touch screen and to the widgets, one id for both.
    void fingerDown(int id, glm::vec2 at) {
        touch.queueTouchBegin(id, at);
        engine::pointerInput().press(id, at);
    }
    void fingerMove(int id, glm::vec2 at) {
        touch.queueTouchMove(id, at);
        engine::pointerInput().move(id, at);
    }
    void fingerUp(int id, glm::vec2 at) {
        touch.queueTouchEnd(id, at);
        engine::pointerInput().release(id, at);
        // A lifted finger is gone from the screen, so its pointer leaves as well. The mouse stays
        // around after a release, which is why the mouse tests stop at release.
        engine::pointerInput().leave(id);
    }
    void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) runtime.frame(dt);
    }
    // The pad that on-screen controls write.
    engine::input::InputDevice* virtualPad() const {
        // Picks by the virtual flag, so a physical pad would be passed over. The result is null as
        // long as no on-screen control has a pad.
        for (engine::input::InputDevice* pad : input.devicesOfLayout("Gamepad"))
            if (pad->isVirtual()) return pad;
        return nullptr;
    }
    float padValue(const char* control) const {
        engine::input::InputDevice* pad = virtualPad();
        const engine::input::InputControl* c = pad ? pad->findControl(control) : nullptr;
        // -99 lies outside the range of sticks and triggers, so a missing pad or control fails the
        // comparison instead of passing for a released 0.
        return c ? c->readFloat() : -99.0f;
    }

    engine::LogCapture log;
    engine::Runtime runtime;
    engine::input::InputSystem input;
    // Initialised from the input system, which therefore has to be declared above it.
    engine::input::Touchscreen& touch = input.addTouchscreen();
    SceneObject* canvas = nullptr;
};

TEST_F(TouchControls, AFingerHoldsAPressButtonUntilItLiftsAndAMouseClickLastsAFrame) {
    auto* button = control<input::OnScreenButtonCustom>("Throttle", "<Gamepad>/rightTrigger", {100, 100}, {200, 200});
    fingerDown(7, {150, 150});
    frames(2);  // the press, then the input update that applies the value it sent
    EXPECT_TRUE(button->Pressed());
    ASSERT_NE(button->Touch(), nullptr);
    EXPECT_EQ(button->Touch()->touchId(), 7);
    EXPECT_FLOAT_EQ(padValue("rightTrigger"), 1.0f);
    // The button covers 100 to 300 on both axes, so this point is well outside it.
    fingerMove(7, {600, 500});  // slides off the button
    frames(5);
    EXPECT_TRUE(button->Pressed()) << "sliding off keeps the press";
    EXPECT_FLOAT_EQ(padValue("rightTrigger"), 1.0f);
    // The finger lifts away from the button, which must still let go: it watches the touch by id
    // and not by position.
    fingerUp(7, {600, 500});
    frames(2);
    EXPECT_FALSE(button->Pressed());
    EXPECT_FLOAT_EQ(padValue("rightTrigger"), 0.0f);

    // The mouse: no finger to watch, so the press ends at the next frame, held or not.
    engine::pointerInput().press(engine::kMousePointer, {150, 150});
    frames(1);
    EXPECT_FALSE(button->Pressed()) << "released in the frame after the press";
    frames(1);
    EXPECT_FLOAT_EQ(padValue("rightTrigger"), 0.0f);
    engine::pointerInput().release(engine::kMousePointer, {150, 150});
    frames(1);
}

TEST_F(TouchControls, ASlideOverButtonFollowsTheFingerOnAndOff) {
    // Left spans x from 0 to 100 and Right from 120 to 220. So x = 170 hits only Right, and (400,
    // 400) hits neither.
    auto* left = control<input::OnScreenTriggerEnterExit>("Left", "<Keyboard>/a", {0, 0}, {100, 100});
    auto* right = control<input::OnScreenTriggerEnterExit>("Right", "<Keyboard>/d", {120, 0}, {100, 100});
    struct Step {
        glm::vec2 at;
        float left, right;
    } steps[] = {{{50, 50}, 1, 0}, {{170, 50}, 0, 1}, {{400, 400}, 0, 0}, {{60, 40}, 1, 0}};
    // The finger lands on empty screen, so the first button is entered by sliding and not by a
    // press.
    fingerDown(3, {400, 400});
    frames(1);
    for (const Step& s : steps) {
        fingerMove(3, s.at);
        frames(1);
        EXPECT_FLOAT_EQ(left->value(), s.left) << s.at.x;
        EXPECT_FLOAT_EQ(right->value(), s.right) << s.at.x;
    }
    // The finger still rests on Left at (60, 40), so the value can drop only because of the
    // disabling. No frame runs before the check, so it must drop at once.
    left->Disable();
    EXPECT_FLOAT_EQ(left->value(), 0.0f) << "a hidden layout lets go";
}

// The wheel's centre at (300, 300), 200 pixels across.
class Wheel : public TouchControls {
protected:
    void SetUp() override {
        // The base set-up comes first because it creates the canvas that the wheel is placed on.
        TouchControls::SetUp();
        wheel = control<input::SteerWheelControlUI>("Wheel", "<Gamepad>/leftStick/x", {200, 200}, {200, 200});
        centreOnPivot(*wheel);
    }
    // Grabs the wheel at its top and moves the finger round the centre by `degrees`
    // (counter-clockwise positive), in steps of at most 30 degrees.
    void turn(float degrees, int finger = 1) {
        const glm::vec2 centre(300, 300);
        // Adding 90 puts angle 0 at the top of the wheel: at(0) is (300, 380) and at(90) is (220,
        // 300), on the left. The radius of 80 stays inside the wheel's half width of 100.
        auto at = [&](float a) { return centre + 80.0f * glm::vec2(std::cos(glm::radians(90 + a)), std::sin(glm::radians(90 + a))); };
        fingerDown(finger, at(0));
        frames(1);
        // Small steps keep the direction clear, since one jump of 270 degrees ends where a turn of
        // 90 the other way does. Rounding up gives 2 steps of 22.5 for 45 degrees and 7 steps for
        // 200.
        const int steps = static_cast<int>(std::ceil(std::abs(degrees) / 30.0f));
        for (int i = 1; i <= steps; ++i) {
            fingerMove(finger, at(degrees * static_cast<float>(i) / static_cast<float>(steps)));
            frames(1);
        }
    }
    input::SteerWheelControlUI* wheel = nullptr;
};

TEST_F(Wheel, TurnedCounterClockwiseItSteersLeftInProportion) {
    // The output is the negated angle over 180, so 90 gives -0.5 and -45 gives 0.25. The angle
    // stops at 180 either way: 270 reads as 180 with output -1, and -200 as -180 with output 1.
    struct Case {
        float degrees, angle, output;
    } cases[] = {{90, 90, -0.5f}, {180, 180, -1.0f}, {-45, -45, 0.25f}, {270, 180, -1.0f}, {-200, -180, 1.0f}};
    int finger = 1;
    for (const Case& c : cases) {
        turn(c.degrees, finger);
        EXPECT_TRUE(wheel->WheelIsPressed());
        EXPECT_NEAR(wheel->CurrentSteerAngle(), c.angle, 0.01f) << c.degrees;
        EXPECT_NEAR(wheel->HorizontalAxis(), c.output, 1e-4f) << c.degrees;
        frames(1);
        EXPECT_NEAR(padValue("leftStick/x"), c.output, 1e-4f) << "the stick the bindings read, " << c.degrees;
        fingerUp(finger, {300, 380});
        // 60 frames are 1.2 s, more than the half second that the return from full lock takes, so
        // the next case starts from zero.
        frames(60);  // back to the centre
        ++finger;
    }
    const glm::quat r = wheel->transform().localRotation();
    EXPECT_NEAR(glm::degrees(glm::angle(r)), 0.0f, 0.01f);
}

TEST_F(Wheel, ReleasedAfterAHalfTurnItIsCentredInHalfASecond) {
    turn(180);
    EXPECT_NEAR(wheel->HorizontalAxis(), -1.0f, 1e-4f);
    EXPECT_NEAR(glm::degrees(glm::angle(wheel->transform().localRotation())), 180.0f, 0.05f) << "the widget turns with it";
    // The point where the half turn ended, straight below the centre.
    fingerUp(1, {300, 220});
    frames(1);  // the lift, and the first step back
    EXPECT_FALSE(wheel->WheelIsPressed());
    EXPECT_NEAR(wheel->CurrentSteerAngle(), 180.0f - 0.02f * 360.0f, 0.05f) << "360 degrees a second";
    // At 7.2 degrees a frame, 180 degrees take 25 frames. The first left 172.8, these 23 bring it
    // to 7.2, and the last one reaches zero.
    frames(23);
    EXPECT_NEAR(wheel->CurrentSteerAngle(), 0.02f * 360.0f, 0.05f) << "one step short of 0.5 s";
    frames(1);
    EXPECT_NEAR(wheel->CurrentSteerAngle(), 0.0f, 1e-3f);
    EXPECT_NEAR(wheel->HorizontalAxis(), 0.0f, 1e-5f);
}

TEST_F(Wheel, WithoutATouchScreenTheWheelIsNotTakenAndStaysCentred) {
    input.disconnect(touch);
    // A mouse press on the wheel's top, then a move to its left edge: the path that would be a 90
    // degree turn for a finger. With no touch behind the pointer, the wheel ignores it.
    engine::pointerInput().press(engine::kMousePointer, {300, 380});
    frames(1);
    engine::pointerInput().move(engine::kMousePointer, {220, 300});
    frames(3);
    EXPECT_FALSE(wheel->WheelIsPressed());
    EXPECT_FLOAT_EQ(wheel->CurrentSteerAngle(), 0.0f);
    engine::pointerInput().release(engine::kMousePointer, {220, 300});
}

// A car moving forward at a drift angle, for the assists of the wheel and the tilt.
class DriftingCar : public TouchControls {
protected:
    // Returns a car whose measured drift angle is close to the one asked for, or null when the
    // prefab is missing, so callers must check. It uses EXPECT because the fatal ASSERT macros do
    // not compile in a function that returns a value.
    vehicle::CarController* carMovingAt(float driftDegrees, float speed) {
        SceneObject* templ = engine::resources().prefab("hatchback");
        EXPECT_NE(templ, nullptr);
        if (!templ) return nullptr;
        // Fifty units up in an otherwise empty scene, the wheels touch nothing that could change
        // the velocity.
        SceneObject* o = runtime.scene().clone(*templ, glm::vec3(0, 50, 0), glm::quat(1, 0, 0, 0));
        auto* car = o->getComponent<vehicle::CarController>();
        frames(1);
        const float a = glm::radians(driftDegrees);
        // The car faces +Z, so the angle is measured from +Z towards +X. 30 degrees at speed 12
        // gives about (6, 0, 10.4).
        car->RB()->setVelocity(speed * glm::vec3(std::sin(a), 0, std::cos(a)));
        runtime.frame(0.02f);  // one fixed step measures the drift
        return car;
    }
};

TEST_F(DriftingCar, TiltSteersPastItsDeadZoneAndCarriesTheDriftAngle) {
    engine::input::Accelerometer& sensor = input.addAccelerometer();
    auto* tilt = runtime.scene().createObject("Tilt")->addComponent<input::AccelerometerControl>();
    tilt->setControlPathInternal("<Gamepad>/leftStick/x");
    EXPECT_TRUE(sensor.enabled()) << "the control turns the sensor on";
    // Without a car there is no drift to add, so the table below tests the tilt alone.
    vehicle::CarController* parked = nullptr;
    tilt->TargetCar = parked;
    // The first 5 degrees either way give nothing and the next 45 run up to full output: 27.5
    // gives (27.5 - 5) / 45 = 0.5, 50 gives 1, and 80 stays at 1.
    struct Case {
        float tilt, output;  // tilt: acceleration X times 90
    } cases[] = {{0, 0}, {4.5f, 0}, {-5, 0}, {27.5f, 0.5f}, {-27.5f, -0.5f}, {50, 1}, {80, 1}, {-60, -1}};
    for (const Case& c : cases) {
        sensor.queueAcceleration(glm::vec3(c.tilt / 90.0f, -1, 0));
        // One frame for the control to read the sensor, one for its value to arrive at the pad.
        frames(2);
        EXPECT_NEAR(tilt->HorizontalAxis(), c.output, 1e-4f) << c.tilt;
        EXPECT_NEAR(padValue("leftStick/x"), c.output, 1e-4f) << c.tilt;
    }

    vehicle::CarController* car = carMovingAt(30.0f, 12.0f);
    ASSERT_NE(car, nullptr);
    ASSERT_NEAR(car->VelocityAngle(), 30.0f, 0.5f);
    tilt->TargetCar = car;
    // A level phone adds nothing, so whatever output remains comes from the drift.
    sensor.queueAcceleration(glm::vec3(0, -1, 0));  // level
    frames(1);
    EXPECT_NEAR(tilt->HorizontalAxis(), car->VelocityAngle() / 90.0f, 1e-4f) << "the drift angle, 30 / 90";

    runtime.scene().destroy(tilt->object());
    frames(1);
    EXPECT_FALSE(sensor.enabled()) << "and off when it goes";
}

TEST_F(DriftingCar, AReleasedWheelSettlesWhereTheDriftIsCountered) {
    auto* wheel = control<input::SteerWheelControlUI>("Wheel", "<Gamepad>/leftStick/x", {200, 200}, {200, 200});
    centreOnPivot(*wheel);
    vehicle::CarController* car = carMovingAt(-20.0f, 15.0f);
    ASSERT_NE(car, nullptr);
    wheel->TargetCar = car;
    // Held at its drift while the wheel settles.
    auto hold = [&](int n) {
        // The velocity is written again before every frame, because the physics step would
        // otherwise alter it and the drift with it.
        for (int i = 0; i < n; ++i) {
            car->RB()->setVelocity(15.0f * glm::vec3(std::sin(glm::radians(-20.0f)), 0, std::cos(glm::radians(-20.0f))));
            frames(1);
        }
    };
    const float drift = car->VelocityAngle();
    ASSERT_NEAR(drift, -20.0f, 0.5f);
    hold(1);
    // Moving forward faster than 1 m/s, the output adds the drift: at rest the wheel is where it cancels.
    EXPECT_NEAR(wheel->CurrentSteerAngle(), glm::max(drift / 90.0f * 180.0f, -0.02f * 360.0f), 0.01f);
    // Eleven frames in all allow 79.2 degrees, more than the 40 needed. There the wheel's own
    // share, 40 / 180, cancels the drift's share, -20 / 90, and the output is zero.
    hold(10);
    EXPECT_NEAR(wheel->CurrentSteerAngle(), car->VelocityAngle() / 90.0f * 180.0f, 0.01f);
    EXPECT_NEAR(wheel->HorizontalAxis(), 0.0f, 1e-4f);
}

TEST_F(TouchControls, TheLayoutSwitcherCyclesAndReleasesWhatItHides) {
    // Without this the switcher turns itself off and there would be no layouts to cycle.
    engine::platform::setForceMobile(true);
    SceneObject* root = runtime.scene().createObject("MobileUI", canvas);
    SceneObject* layouts[3] = {runtime.scene().createObject("Buttons", root), runtime.scene().createObject("Wheel", root),
                               runtime.scene().createObject("Tilt", root)};
    // The throttle belongs to the first layout, so switching away hides it while the finger is
    // still down.
    auto* throttle = control<input::OnScreenButtonCustom>("Throttle", "<Gamepad>/rightTrigger", {100, 100}, {100, 100}, layouts[0]);
    auto* next = widget("Next", {600, 600}, {100, 50})->addComponent<engine::Button>();
    auto* caption = runtime.scene().createObject("Caption")->addComponent<engine::Text>();
    auto* ui = root->addComponent<input::MobileUI>();
    ui->SelectNextControl = next;
    ui->CurrentControlText = caption;
    // The order of this list is the order of the cycle, and the names of the objects are what the
    // caption shows.
    for (SceneObject* l : layouts) ui->AllControls.emplace_back(l);
    frames(1);
    EXPECT_TRUE(layouts[0]->activeSelf());
    EXPECT_FALSE(layouts[1]->activeSelf());
    EXPECT_EQ(caption->text, "Buttons");

    fingerDown(4, {150, 150});
    frames(2);
    ASSERT_TRUE(throttle->Pressed());
    ASSERT_FLOAT_EQ(padValue("rightTrigger"), 1.0f);
    // Read where the bindings read it, also once the last widget has let the pad go.
    const engine::input::InputControl* trigger = virtualPad()->findControl("rightTrigger");

    const char* expected[] = {"Wheel", "Tilt", "Buttons", "Wheel"};
    // Four clicks on three layouts cover the wrap: the index goes 1, 2, 0, 1.
    for (int i = 0; i < 4; ++i) {
        next->click();
        frames(1);
        EXPECT_EQ(ui->SelectedIndex, (i + 1) % 3);
        EXPECT_EQ(caption->text, expected[i]);
        for (int l = 0; l < 3; ++l) EXPECT_EQ(layouts[l]->activeSelf(), l == (i + 1) % 3) << i << " " << l;
        if (i == 0) {
            EXPECT_FALSE(throttle->Pressed()) << "the hidden throttle is let go, finger or not";
            // The button lets go at once, but the zero it sends needs one more input update to
            // reach the pad.
            frames(1);
            EXPECT_FLOAT_EQ(trigger->readFloat(), 0.0f);
        }
    }
    fingerUp(4, {150, 150});
    frames(1);
    // Restored here because the fixture's TearDown resets only the pointers and the screen size.
    engine::platform::setForceMobile(false);
}

TEST_F(TouchControls, TheLayoutSwitcherSwitchesItselfOffOnTheDesktop) {
    engine::platform::setForceMobile(false);
    SceneObject* root = runtime.scene().createObject("MobileUI", canvas);
    SceneObject* layout = runtime.scene().createObject("Buttons", root);
    auto* ui = root->addComponent<input::MobileUI>();
    // The next button and the caption stay unset, so the first frame also has to cope without
    // them.
    ui->AllControls.emplace_back(layout);
    frames(1);
    EXPECT_FALSE(root->activeSelf());
}

TEST_F(TouchControls, ThePanelStaysClosedUntilOpenedThenSlidesAtItsSpeed) {
    SceneObject* panelObject = widget("Panel", {0, 700}, {600, 100});
    // Both buttons are children of the panel and slide along with it.
    auto* open = widget("Open", {0, 0}, {50, 50}, panelObject)->addComponent<engine::Button>();
    auto* close = widget("Close", {60, 0}, {50, 50}, panelObject)->addComponent<engine::Button>();
    auto* panel = panelObject->addComponent<input::MobileButtonsPanel>();
    panel->CloseY = 700;
    panel->OpenY = 600;
    panel->OpenButton = open;
    panel->CloseButton = close;
    auto* rect = panelObject->getComponent<engine::RectTransform>();
    // Ten frames with no click show that the panel does not open on its own.
    frames(10);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().y, 700.0f);
    EXPECT_TRUE(open->object().activeSelf());
    EXPECT_FALSE(close->object().activeSelf());
    open->click();
    // The two buttons swap inside the click itself, before any frame moves the panel.
    EXPECT_FALSE(open->object().activeSelf());
    EXPECT_TRUE(close->object().activeSelf());
    // The panel moves 1000 pixels a second, or 20 a frame. Three frames take it from 700 to 640;
    // six would reach 580, but it stops at 600.
    frames(3);
    EXPECT_NEAR(rect->anchoredPosition().y, 700.0f - 3 * 0.02f * 1000.0f, 1e-3f);
    frames(3);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().y, 600.0f) << "and stops there";
    close->click();
    frames(1);
    EXPECT_NEAR(rect->anchoredPosition().y, 620.0f, 1e-3f);
    EXPECT_TRUE(open->object().activeSelf());
}

// The mobile rig on the proving ground: the player's finger on the throttle
// drives the car, and the wheel turned a quarter left steers it left.
class MobileRig : public ::testing::Test {
protected:
    void SetUp() override {
        engine::registerEngineTypes();
        foundation::registerFoundationTypes();
        vehicle::registerVehicleTypes();
        game::registerGameTypes();
        input::registerInputGameTypes();
        engine::Time::reset();
        engine::pointerInput().clear();
        // Forced before the scene loads, so that the controller finds a mobile platform when it
        // brings up the player's rig.
        engine::platform::setForceMobile(true);
        engine::resources().clear();
        foundation::B::Reset();
        runtime = std::make_unique<engine::Runtime>();
        input.attach(*runtime);
        engine::installWidgetInput(*runtime);
        ASSERT_TRUE(runtime->loadSceneNow("proving_ground"));
        frames(1);
        ASSERT_NE(game::GameController::Instance(), nullptr);
        car = game::GameController::Instance()->PlayerCar1.get();
        ASSERT_NE(car, nullptr);
    }
    void TearDown() override {
        // The scene goes first, while the input system it is attached to still exists and the
        // platform is still the one it was built for.
        runtime.reset();
        engine::platform::setForceMobile(false);
        engine::pointerInput().clear();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime->frame(0.02f);
    }
    // Where a rig widget is on the screen.
    glm::vec2 centreOf(const std::string& name) {
        for (engine::RectTransform* r : runtime->scene().findComponents<engine::RectTransform>())
            if (r->object().name() == name) return r->screenRect().center();
        // A missing name fails the test but returns (0, 0), so the caller runs on with a point
        // that is not on the widget.
        ADD_FAILURE() << "no widget " << name;
        return glm::vec2(0.0f);
    }
    template <class T>
    T* find(const std::string& name) {
        for (T* c : runtime->scene().findComponents<T>())
            if (c->object().name() == name) return c;
        // Null when no component of this type sits on an object of that name; callers assert
        // before use.
        return nullptr;
    }
    void fingerDown(int id, glm::vec2 at) {
        touch.queueTouchBegin(id, at);
        engine::pointerInput().press(id, at);
    }
    void fingerMove(int id, glm::vec2 at) {
        touch.queueTouchMove(id, at);
        engine::pointerInput().move(id, at);
    }
    void fingerUp(int id, glm::vec2 at) {
        touch.queueTouchEnd(id, at);
        engine::pointerInput().release(id, at);
        engine::pointerInput().leave(id);
    }

    engine::LogCapture log;
    engine::input::InputSystem input;
    engine::input::Touchscreen& touch = input.addTouchscreen();
    std::unique_ptr<engine::Runtime> runtime;
    vehicle::CarController* car = nullptr;
};

TEST_F(MobileRig, AFingerOnTheThrottleDrivesTheCarAndTheWheelSteersIt) {
    const auto ui = runtime->scene().findComponents<input::MobileUI>();
    ASSERT_EQ(ui.size(), 1u) << "the mobile rig carries the phone's controls";
    EXPECT_TRUE(ui.front()->object().activeSelf());
    const glm::vec3 start = car->transform().position();
    const glm::vec2 throttle = centreOf("Throttle");
    fingerDown(1, throttle);
    frames(150);
    EXPECT_GT(car->CurrentSpeed(), 8.0f) << "3 s on the throttle";
    EXPECT_GT(glm::length(car->transform().position() - start), 10.0f);

    // The wheel layout, with its own throttle under the same finger again.
    fingerUp(1, throttle);
    // Calls the switcher's handler directly, so the test needs no position for the next button.
    ui.front()->OnSelectNextControl();
    frames(1);
    auto* wheel = find<input::SteerWheelControlUI>("SteeringWheel");
    ASSERT_NE(wheel, nullptr);
    ASSERT_TRUE(wheel->object().activeInHierarchy());
    fingerDown(1, centreOf("Throttle"));
    frames(1);
    const glm::vec2 centre = centreOf("SteeringWheel");
    // The same convention as in the wheel tests: 0 is the top and positive angles run
    // counter-clockwise, so 90 is the left edge.
    auto rim = [&](float a) { return centre + 100.0f * glm::vec2(std::cos(glm::radians(90 + a)), std::sin(glm::radians(90 + a))); };
    fingerDown(2, rim(0));
    frames(1);
    // From the top to the left edge in three moves, so the wheel sees a gradual turn and not a
    // jump.
    for (float a : {30.0f, 60.0f, 90.0f}) {
        fingerMove(2, rim(a));
        frames(1);
    }
    EXPECT_TRUE(wheel->WheelIsPressed());
    EXPECT_NEAR(wheel->CurrentSteerAngle(), 90.0f, 0.5f);
    auto* driver = runtime->scene().findComponents<input::UserInput>().front();
    // 0.4 s for the driver's slewed steering to build up and for the car to answer it.
    frames(20);
    // The limit is looser than the plain -0.5 of a quarter turn, leaving room for the drift share
    // that the wheel adds while the car moves.
    EXPECT_LT(driver->Horizontal(), -0.3f) << "a quarter turn counter-clockwise steers left";
    // Only the sign counts: the sum is negative when the car swings to the left.
    EXPECT_LT(car->VelocityAngle() + car->RB()->angularVelocity().y, 0.0f);
    fingerUp(2, rim(90));
    fingerUp(1, centreOf("Throttle"));
    frames(1);
}

}  // namespace
