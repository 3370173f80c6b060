// The player driver: steering slew, held states, one command per press, what
// happens without a car, the camera inputs and touch hand-over, split screen.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/engine_types.h"
#include "engine/input/gamepad.h"
#include "engine/input/input_system.h"
#include "engine/input/keyboard.h"
#include "engine/input/mouse.h"
#include "engine/input/touchscreen.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "damage/breakable/car_lighting.h"
#include "damage/breakable/light_object.h"
#include "game/game_controller.h"
#include "game/game_types.h"
#include "input/input_game_types.h"
#include "input/user_input.h"
#include "vehicle/car_controller.h"
#include "vehicle/vehicle_types.h"

using input::UserInput;

namespace {

// Tests the player driver by queueing device events, running frames and reading the values it
// offers to a car. A driver is created and initialised in one go, with a car or with null, and
// without a car its values still follow the devices while commands go nowhere. Held inputs keep
// their state from frame to frame, whereas command keys act once per press. Anything a driver
// picks up while initialising, such as the car's lighting, its present control or the split-screen
// set-up, has to exist before it is made. The car refers to its driver through the control
// interface, so taking over and letting go are checked on the car.
class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        engine::registerEngineTypes();
        vehicle::registerVehicleTypes();
        game::registerGameTypes();
        input::registerInputGameTypes();
        engine::Time::reset();
        input.attach(runtime);
    }
    vehicle::CarController* spawnCar(const glm::vec3& at = glm::vec3(0.0f, 0.5f, 0.0f)) {
        engine::SceneObject* templ = engine::resources().prefab("hatchback");
        // A missing prefab is reported and gives null. Callers assert on the result, since a fatal
        // check is not possible in a function with a return value.
        EXPECT_NE(templ, nullptr);
        if (!templ) return nullptr;
        engine::SceneObject* o = runtime.scene().clone(*templ, at, glm::quat(1, 0, 0, 0));
        return o ? o->getComponent<vehicle::CarController>() : nullptr;
    }
    UserInput* driverFor(vehicle::VehicleController* car) {
        UserInput* d = runtime.scene().createObject("Driver")->addComponent<UserInput>();
        // Initialised straight after creation, before any frame has run. The car may be null,
        // which is logged as an error and leaves the driver uninitialised.
        d->Initialize(car);
        return d;
    }
    void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) runtime.frame(dt);
    }

    engine::LogCapture log;
    engine::Runtime runtime;
    engine::input::InputSystem input;
    // Bound to a device owned by the input system, so it must stay declared below it.
    engine::input::Keyboard& keyboard = input.addKeyboard();
};

TEST_F(Driver, SteeringSlewsAtTheDefaultRate) {
    UserInput* d = driverFor(nullptr);
    // The rows build on each other: each starts from the value the last one left. D held for 2
    // frames gives 0.4, 3 more reach 1.0, then 4 frames released leave 0.2.
    struct Step {
        const char* key;
        bool down;
        int frames;
        float expected;
    };
    // 0.02 s frames at 10 units/s: 0.2 per frame.
    const Step steps[] = {{"d", true, 2, 0.4f},  {"d", true, 3, 1.0f},   {"d", false, 4, 0.2f},
                          {"d", false, 1, 0.0f}, {"a", true, 5, -1.0f},  {"a", false, 0, -1.0f}};
    for (const Step& s : steps) {
        keyboard.queueKey(s.key, s.down);
        frames(s.frames > 0 ? s.frames : 1);
        if (s.frames == 0) continue;
        EXPECT_NEAR(d->Horizontal(), s.expected, 1e-5f) << s.key << " " << s.down;
    }
    // From -1 to 1 takes 0.2 s.
    keyboard.queueKey("d", true);
    frames(9);
    EXPECT_LT(d->Horizontal(), 1.0f);
    frames(1);
    EXPECT_FLOAT_EQ(d->Horizontal(), 1.0f);
}

TEST_F(Driver, HandBrakeAndBoostAreHeldStates) {
    UserInput* d = driverFor(nullptr);
    keyboard.queueKey("space", true);
    keyboard.queueKey("f", true);
    frames(1);
    EXPECT_TRUE(d->HandBrake());
    EXPECT_TRUE(d->Boost());
    // No new key events arrive in these frames, so the state has to persist by itself.
    frames(5);
    EXPECT_TRUE(d->HandBrake());
    keyboard.queueKey("space", false);
    keyboard.queueKey("f", false);
    frames(1);
    EXPECT_FALSE(d->HandBrake());
    EXPECT_FALSE(d->Boost());
}

TEST_F(Driver, OneLightsCommandPerPress) {
    vehicle::CarController* car = spawnCar();
    ASSERT_NE(car, nullptr);
    auto* lighting = car->object().getComponent<damage::CarLighting>();
    // Must happen before the driver is made, because the driver picks up the car's lighting when
    // it is initialised.
    if (!lighting) lighting = car->object().addComponent<damage::CarLighting>();
    // One headlamp of our own, so the test does not hang on the prefab's lamps.
    auto* lamp = runtime.scene().createObject("TestLamp", &car->object())->addComponent<damage::LightObject>();
    lamp->CarLightType = damage::CarLightType::Main;
    UserInput* d = driverFor(car);
    ASSERT_EQ(d->CarLighting(), lighting);
    frames(1);  // the lighting gathers its lamps before its first frame
    int toggles = 0;
    auto sub = lighting->OnSetActiveLight.subscribe([&](damage::CarLightType type, bool) {
        // Other light types raise the same event, so counting them all would make the result
        // depend on the prefab.
        if (type == damage::CarLightType::Main) ++toggles;
    });
    keyboard.queueKey("l", true);
    // Ten frames with the key held still make one toggle.
    frames(10);
    EXPECT_EQ(toggles, 1);
    keyboard.queueKey("l", false);
    // The release gets a frame of its own, so the next key down counts as a new press.
    frames(1);
    keyboard.queueKey("l", true);
    frames(1);
    EXPECT_EQ(toggles, 2);
}

TEST_F(Driver, CommandsWithoutACarAreIgnored) {
    UserInput* d = driverFor(nullptr);
    EXPECT_FALSE(d->IsInitialized());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Error initialize player: Car is null"));
    // All command keys go down together, so one run shows that none of them needs a car.
    for (const char* k : {"leftShift", "leftCtrl", "t", "r", "l", "c"}) keyboard.queueKey(k, true);
    keyboard.queueKey("w", true);
    frames(2);
    EXPECT_FLOAT_EQ(d->Acceleration(), 1.0f);  // the values still follow the keys
}

TEST_F(Driver, TakesOverTheCarAndShiftsItsGears) {
    vehicle::CarController* car = spawnCar();
    ASSERT_NE(car, nullptr);
    UserInput* d = driverFor(car);
    EXPECT_TRUE(d->IsInitialized());
    EXPECT_EQ(d->Car(), car);
    EXPECT_EQ(car->CarControl(), static_cast<vehicle::ICarControl*>(d));
    const int gear = car->CurrentGear();
    keyboard.queueKey("leftShift", true);
    // The key stays down for all five frames, yet the car moves up by a single gear.
    frames(5);
    EXPECT_EQ(car->CurrentGear(), gear + 1);
}

TEST_F(Driver, DestroyedDriverIsNotReachedByTheCar) {
    vehicle::CarController* car = spawnCar();
    ASSERT_NE(car, nullptr);
    UserInput* d = driverFor(car);
    keyboard.queueKey("w", true);
    frames(1);
    // The car holds a pointer to its driver, so it has to drop it when the driver goes. W is still
    // held, so the car was being driven at that moment.
    runtime.scene().destroy(d->object());
    frames(2);
    EXPECT_EQ(car->CarControl(), nullptr);
}

TEST_F(Driver, ViewDeltaRecordsItsDevice) {
    engine::input::Gamepad& pad = input.addGamepad("Pad", "pad-1");
    UserInput* d = driverFor(nullptr);
    pad.queueValue("rightStick", engine::input::InputValue::vector2(glm::vec2(1.0f, 0.0f)));
    frames(1);
    // Full deflection of the stick gives 5 units in this frame of 0.02 s, so the raw value of 1
    // has been scaled.
    EXPECT_EQ(d->ViewDelta(), glm::vec2(5.0f, 0.0f));
    EXPECT_EQ(d->ViewDeltaDevice(), &pad);
    pad.queueValue("rightStick", engine::input::InputValue::vector2(glm::vec2(0.0f)));
    // A centred stick must bring the delta back to zero; a leftover value would keep the camera
    // turning.
    frames(1);
    EXPECT_EQ(d->ViewDelta(), glm::vec2(0.0f));
}

TEST_F(Driver, ChangeViewRaisesOncePerPress) {
    UserInput* d = driverFor(nullptr);
    int views = 0;
    auto sub = d->OnChangeViewAction.subscribe([&] { ++views; });
    keyboard.queueKey("c", true);
    // C is held throughout, so a count of 3 would mean that the event follows the state and not
    // the press.
    frames(3);
    EXPECT_EQ(views, 1);
}

TEST_F(Driver, MouseButtonMeansManualRotation) {
    engine::input::Mouse& mouse = input.addMouse();
    UserInput* d = driverFor(nullptr);
    mouse.queueValue("leftButton", 1.0f);
    frames(1);
    EXPECT_TRUE(d->ManualCameraRotation());
    mouse.queueValue("leftButton", 0.0f);
    frames(1);
    EXPECT_FALSE(d->ManualCameraRotation());
}

TEST_F(Driver, RotationPassesToTheRemainingTouch) {
    engine::input::Touchscreen& screen = input.addTouchscreen();
    UserInput* d = driverFor(nullptr);
    // There are no widgets in this scene, so the touch counts as one on the open view.
    screen.queueTouchBegin(1, glm::vec2(100, 100));
    frames(1);
    ASSERT_TRUE(d->ManualCameraRotation());
    ASSERT_NE(d->RotateTouch(), nullptr);
    EXPECT_EQ(d->RotateTouch()->touchId(), 1);
    screen.queueTouchBegin(2, glm::vec2(300, 100));
    frames(1);
    EXPECT_EQ(d->RotateTouch()->touchId(), 1);  // the first finger keeps it
    // The finger that owns the rotation lifts while the other is still down. Rotation goes on
    // under the second id instead of stopping.
    screen.queueTouchEnd(1, glm::vec2(100, 100));
    frames(1);
    ASSERT_NE(d->RotateTouch(), nullptr);
    EXPECT_EQ(d->RotateTouch()->touchId(), 2);
    // Finger 2 moves from (300, 100) to (310, 104), hence a delta of (10, 4).
    screen.queueTouchMove(2, glm::vec2(310, 104));
    frames(1);
    EXPECT_EQ(d->ViewDelta(), glm::vec2(10, 4));  // unscaled, the per-frame step writes last
    screen.queueTouchEnd(2, glm::vec2(310, 104));
    frames(1);
    EXPECT_FALSE(d->ManualCameraRotation());
    EXPECT_EQ(d->RotateTouch(), nullptr);
}

TEST_F(Driver, TouchStartingOnAButtonDoesNotRotate) {
    engine::screen::setSize({800, 600});
    engine::SceneObject* canvas = runtime.scene().createObject("Canvas");
    canvas->addComponent<engine::Canvas>();
    engine::SceneObject* button = runtime.scene().createObject("Button", canvas);
    auto* rect = button->addComponent<engine::RectTransform>();
    // Zero anchors and pivot make the button cover 0 to 200 on both axes: (50, 50) is on it and
    // (600, 400) is not.
    rect->anchorMin = rect->anchorMax = rect->pivot = glm::vec2(0.0f);
    rect->setAnchoredPosition(glm::vec2(0.0f));
    rect->sizeDelta = glm::vec2(200.0f, 200.0f);
    button->addComponent<engine::Image>();

    engine::input::Touchscreen& screen = input.addTouchscreen();
    UserInput* d = driverFor(nullptr);
    screen.queueTouchBegin(1, glm::vec2(50, 50));  // on the button
    frames(1);
    EXPECT_FALSE(d->ManualCameraRotation());
    // The first finger is still down on the button, and it must not keep the second from taking
    // the rotation.
    screen.queueTouchBegin(2, glm::vec2(600, 400));  // on the open scene
    frames(1);
    EXPECT_TRUE(d->ManualCameraRotation());
    ASSERT_NE(d->RotateTouch(), nullptr);
    EXPECT_EQ(d->RotateTouch()->touchId(), 2);
    // When the scene touch ends, the one on the button does not take over.
    screen.queueTouchEnd(2, glm::vec2(600, 400));
    frames(1);
    EXPECT_FALSE(d->ManualCameraRotation());
    // The screen size is global and this fixture has no TearDown, so the test puts it back itself.
    engine::screen::setSize(engine::screen::kHeadlessSize);
}

TEST_F(Driver, SplitScreenKeysReachOnlyTheirPlayer) {
    vehicle::CarController* car1 = spawnCar();
    vehicle::CarController* car2 = spawnCar(glm::vec3(5, 0.5f, 0));
    auto* controller = runtime.scene().createObject("GameController")->addComponent<game::GameController>();
    // Split screen and the first player's car are set before the drivers exist, so both facts are
    // known when a driver is initialised and given its user.
    controller->SplitScreen = true;
    controller->PlayerCar1 = car1;
    UserInput* d1 = driverFor(car1);
    UserInput* d2 = driverFor(car2);
    ASSERT_NE(d1->User(), nullptr);
    ASSERT_NE(d2->User(), nullptr);
    EXPECT_NE(d1->User(), d2->User());
    // Both players share one keyboard: W is forward for the first and numpad 8 for the second.
    // Each key is checked on both drivers, to catch a leak in either direction.
    keyboard.queueKey("w", true);
    frames(1);
    EXPECT_FLOAT_EQ(d1->Acceleration(), 1.0f);
    EXPECT_FLOAT_EQ(d2->Acceleration(), 0.0f);
    keyboard.queueKey("w", false);
    keyboard.queueKey("numpad8", true);
    frames(1);
    EXPECT_FLOAT_EQ(d1->Acceleration(), 0.0f);
    EXPECT_FLOAT_EQ(d2->Acceleration(), 1.0f);
    // Destroying a driver removes its user.
    const std::size_t users = input.users().size();
    runtime.scene().destroy(d2->object());
    frames(1);
    EXPECT_EQ(input.users().size(), users - 1);
}

TEST_F(Driver, PauseDisablesTheCollection) {
    UserInput* d = driverFor(nullptr);
    d->OnSetPause(true);
    // The key goes down while the driver is paused and must leave no trace in its values.
    keyboard.queueKey("w", true);
    frames(1);
    EXPECT_FLOAT_EQ(d->Acceleration(), 0.0f);
    d->OnSetPause(false);
    // W is released for a frame before it is pressed again, so the last check rests on a new press
    // and not on the one made during the pause.
    keyboard.queueKey("w", false);
    frames(1);
    keyboard.queueKey("w", true);
    frames(1);
    EXPECT_FLOAT_EQ(d->Acceleration(), 1.0f);
}

}  // namespace

namespace {

// A route-following driver already sitting on the car, as the race and drift
// drivers do; the player's rig must ride along without taking the wheel.
class RouteDriver : public engine::Component, public vehicle::ICarControl {
    SANDBOX_COMPONENT(RouteDriver)
public:
    float Acceleration() const override { return 0.5f; }
    float BrakeReverse() const override { return 0.0f; }
    float Horizontal() const override { return 0.0f; }
    bool HandBrake() const override { return false; }
    bool Boost() const override { return false; }
    // Decides who drives: the player's driver leaves the car alone when this is true and takes it
    // over when it is false.
    bool IsPositioningDriver() const override { return positioning; }
    bool positioning = true;
};

}  // namespace

TEST_F(Driver, LeavesACarToItsRouteDriver) {
    for (bool positioning : {true, false}) {
        vehicle::CarController* car = spawnCar();
        ASSERT_NE(car, nullptr);
        auto* ai = car->object().addComponent<RouteDriver>();
        ai->positioning = positioning;
        // Installed before the player's driver is created, which looks at the car's present
        // control when it is initialised.
        car->SetCarControl(ai);
        UserInput* d = driverFor(car);
        // Holds in both cases: a driver that leaves the control to another still counts as
        // initialised.
        EXPECT_TRUE(d->IsInitialized());
        // The two branches have unrelated pointer types, so one is cast to the shared interface
        // for the conditional to compile.
        const vehicle::ICarControl* expected = positioning ? static_cast<vehicle::ICarControl*>(ai) : d;
        EXPECT_EQ(car->CarControl(), expected) << "positioning driver: " << positioning;
    }
}
