// The hatchback's lamps on the proving ground, as a player sees them: the
// headlamps on command, the brake lamps while braking, the reverse lamps once
// the brake pedal has selected reverse, and the indicators blinking.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/headless_runner.h"
#include "app/player_car.h"
#include "app/scripted_driver.h"
#include "damage/breakable/car_lighting.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "vehicle/car_controller.h"

using namespace damage;

namespace {

// The fixture keeps one runtime per test, and the lamps are read through the CarLighting component
// on the player's car. The test asks for 0.02 s frames through run(), so pedal values set on
// `driver` take effect only when frames are run.
class HatchbackLights : public ::testing::Test {
protected:
    void SetUp() override {
        app::registerAllTypes();
        // The engine's clock is static and would otherwise carry an earlier test's time into this
        // one.
        engine::Time::reset();
        runtime = std::make_unique<engine::Runtime>();
        ASSERT_TRUE(runtime->loadSceneNow("proving_ground"));
        std::string error;
        car = app::preparePlayerCar(runtime->scene(), "hatchback", error);
        ASSERT_TRUE(car) << error;
        driver = car->object().addComponent<app::ScriptedDriver>();
        run(1.0f);
        lighting = car->object().getComponent<CarLighting>();
        ASSERT_TRUE(lighting);
    }
    void run(float seconds) {
        // The quotient is rounded, because truncating one that lands just below a whole number
        // would lose a frame. run(0.1f) is 5 frames and run(2.0f) is 100.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02f)); ++i) runtime->frame(0.02f);
    }
    // True when the whole group is in the state `on`. A null lamp fails for either state, while an
    // empty group passes for either, which is why the test asserts first that the main, brake and
    // reverse groups have lamps.
    static bool lit(const CarLighting::Lamps& lamps, bool on) {
        for (const auto& l : lamps) {
            if (!l || l->LightIsOn() != on) return false;
            // A lamp may have no LightGO; where it has one, that object must be switched along
            // with the lamp's own flag.
            if (l->LightGO && l->LightGO->object().activeSelf() != on) return false;
        }
        return true;
    }

    // Declared before the runtime, so it is destroyed after it and still captures what the runtime
    // logs while shutting down.
    engine::LogCapture log;
    std::unique_ptr<engine::Runtime> runtime;
    vehicle::CarController* car = nullptr;
    app::ScriptedDriver* driver = nullptr;
    CarLighting* lighting = nullptr;
};

TEST_F(HatchbackLights, LampsFollowTheDriver) {
    ASSERT_FALSE(lighting->MainLights.empty());
    ASSERT_FALSE(lighting->BrakeLights.empty());
    ASSERT_FALSE(lighting->ReverseLights.empty());
    EXPECT_TRUE(lit(lighting->MainLights, false));
    EXPECT_TRUE(lit(lighting->BrakeLights, false));

    // No frame is run before the check, so the switch has to act at once.
    lighting->SwitchMainLights();
    EXPECT_TRUE(lit(lighting->MainLights, true));

    driver->values.acceleration = 1;
    run(2.0f);
    // A forward gear is needed here, or the brake pedal below would not act as a brake.
    ASSERT_GE(car->CurrentGear(), 1);
    driver->values.acceleration = 0;
    driver->values.brakeReverse = 1;
    run(0.1f);
    EXPECT_TRUE(lit(lighting->BrakeLights, true));
    EXPECT_TRUE(lit(lighting->ReverseLights, false));

    // Held at a standstill the brake pedal selects reverse and then drives backwards.
    for (int i = 0; i < 400 && car->CurrentGear() >= 0; ++i) run(0.02f);
    // The loop above gives up after 400 frames, 8 s, so a gearbox that never selects reverse fails
    // here instead of hanging.
    ASSERT_EQ(car->CurrentGear(), -1);
    run(0.1f);
    EXPECT_TRUE(lit(lighting->ReverseLights, true));
    EXPECT_TRUE(lit(lighting->BrakeLights, false)) << "in reverse the brake pedal is the throttle";

    driver->values.brakeReverse = 0;
    driver->values.acceleration = 1;
    for (int i = 0; i < 400 && car->CurrentGear() < 0; ++i) run(0.02f);
    EXPECT_GE(car->CurrentGear(), 0);
    EXPECT_TRUE(lit(lighting->ReverseLights, false));
    EXPECT_TRUE(lit(lighting->MainLights, true)) << "main lights only change on command";
    driver->values.acceleration = 0;

    ASSERT_FALSE(lighting->LeftTurnLights.empty());
    lighting->TurnsEnable(TurnsStates::Left);
    int changes = 0;
    bool was = lighting->LeftTurnLights.front()->LightIsOn();
    for (int i = 0; i < 100; ++i) {  // 2 s at the car's blink period
        run(0.02f);
        // Counts changes in either direction, so the 3 required below mean more than one full
        // on-and-off cycle.
        if (lighting->LeftTurnLights.front()->LightIsOn() != was) ++changes;
        was = lighting->LeftTurnLights.front()->LightIsOn();
        EXPECT_TRUE(lit(lighting->RightTurnLights, false));
    }
    EXPECT_GE(changes, 3);
}

}  // namespace
