// A player's drive on the proving ground, through injected key presses only:
// the game controller spawns the hatchback and its rig, W drives it 100 m down
// the strip, Shift shifts up, S brakes it to a stop and R resets it.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/engine_types.h"
#include "engine/input/input_system.h"
#include "engine/input/keyboard.h"
#include "foundation/foundation_types.h"
#include "foundation/settings.h"
#include "game/game_controller.h"
#include "game/game_types.h"
#include "input/input_game_types.h"
#include "input/user_input.h"
#include "vehicle/vehicle_types.h"

namespace {

// Drives a car through a loaded scene by queued key events and judges the result from the car's
// own state. The fixture registers the types, clears the resources and settings, and attaches
// input to a new runtime before it loads the scene. One frame later it takes raw pointers to the
// controller and its car. A queued key takes effect when a later frame runs, so the tests
// alternate between queueing, stepping and checking. Reloading the scene destroys the controller,
// which leaves those raw pointers stale.
class KeyboardDrive : public ::testing::Test {
protected:
    void SetUp() override {
        engine::registerEngineTypes();
        foundation::registerFoundationTypes();
        vehicle::registerVehicleTypes();
        game::registerGameTypes();
        input::registerInputGameTypes();
        engine::Time::reset();
        engine::resources().clear();
        foundation::B::Reset();
        ASSERT_NE(foundation::B::ResourcesSettings(), nullptr);
        // Set after the reset, which would otherwise drop it, and before the scene load, so the
        // rig is already chosen when the controller starts.
        foundation::B::ResourcesSettings()->PlayerControllerPrefab = engine::resources().prefab("player_rig");
        runtime = std::make_unique<engine::Runtime>();
        input.attach(*runtime);
        ASSERT_TRUE(runtime->loadSceneNow("proving_ground"));
        frames(1);
        controller = game::GameController::Instance();
        ASSERT_NE(controller, nullptr);
        car = controller->PlayerCar1.get();
        ASSERT_NE(car, nullptr);
    }
    void frames(int n) {
        // A fixed step of 0.02 s makes 50 frames one simulated second.
        for (int i = 0; i < n; ++i) runtime->frame(0.02f);
    }
    void key(const char* name, bool down) { keyboard.queueKey(name, down); }

    engine::LogCapture log;
    engine::input::InputSystem input;
    engine::input::Keyboard& keyboard = input.addKeyboard();
    std::unique_ptr<engine::Runtime> runtime;
    game::GameController* controller = nullptr;
    vehicle::CarController* car = nullptr;
};

TEST_F(KeyboardDrive, DriveHundredMetresShiftBrakeAndReset) {
    EXPECT_EQ(car->VehicleName, "hatchback");
    ASSERT_NE(dynamic_cast<input::UserInput*>(car->CarControl()), nullptr);
    frames(50);  // settle on the wheels
    const glm::vec3 start = car->transform().position();

    key("w", true);
    int steps = 0;
    // The cap of 1500 frames is 30 simulated seconds; without it a car that never moves would hang
    // the test.
    while (glm::distance(car->transform().position(), start) < 100.0f && steps < 1500) {
        frames(1);
        ++steps;
    }
    EXPECT_GE(glm::distance(car->transform().position(), start), 100.0f) << "after " << steps * 0.02f << " s";
    EXPECT_GT(car->CurrentSpeed(), 5.0f);

    // The gearbox refuses a command during a shift of its own; wait for it to finish.
    steps = 0;
    while (car->InChangeGear() && steps < 200) {
        frames(1);
        ++steps;
    }
    const int gear = car->CurrentGear();
    key("leftShift", true);
    frames(1);
    key("leftShift", false);
    // In top gear the shift changes nothing, hence the clamp to the forward gear count.
    EXPECT_EQ(car->CurrentGear(), std::min(gear + 1, car->ForwardGearCount()));

    key("w", false);
    key("s", true);
    steps = 0;
    while (car->CurrentSpeed() > 0.5f && steps < 1000) {
        frames(1);
        ++steps;
    }
    EXPECT_LE(car->CurrentSpeed(), 0.5f);
    key("s", false);

    // Declared before the subscription, whose callback writes to it by reference. R stays down for
    // both frames and must still count once.
    int resets = 0;
    auto sub = car->ResetVehicleAction.subscribe([&] { ++resets; });
    key("r", true);
    frames(2);
    EXPECT_EQ(resets, 1);
}

TEST_F(KeyboardDrive, F3ReloadsTheSceneAndKeepsTheTimeScale) {
    key("equals", true);
    frames(1);
    key("equals", false);
    const float scale = engine::Time::timeScale();
    EXPECT_FLOAT_EQ(scale, 1.1f);
    // The handle notices when its object is destroyed; the raw pointer cannot, and must not be
    // dereferenced after F3.
    engine::Handle<game::GameController> before(controller);
    key("f3", true);
    frames(2);
    key("f3", false);
    EXPECT_FALSE(before);
    game::GameController* after = game::GameController::Instance();
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->PlayerCar1);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), scale);
    // The scale is static and survives even a scene reload, so it is put back by hand.
    engine::Time::setTimeScale(1.0f);
}

}  // namespace
