// The shipped dashboard prefab loads cleanly, wires every widget and binds to a shipped car.

#include <tuple>

#include <gtest/gtest.h>

#include "damage/damage_types.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/engine_types.h"
#include "foundation/extensions.h"
#include "foundation/foundation_types.h"
#include "foundation/settings.h"
#include "game/game_controller.h"
#include "game/game_types.h"
#include "input/input_game_types.h"
#include "ui/car_state_ui.h"
#include "ui/dashboard_types.h"
#include "vehicle/car_controller.h"
#include "vehicle/vehicle_types.h"

namespace {

// Works on the shipped prefabs rather than on objects wired by hand, so it catches references that
// are missing or misnamed in the data. Each test clones the prefab into its own scene and uses the
// clone.
class DashboardPrefab : public ::testing::Test {
protected:
    // The types are registered before any prefab is loaded, because components in the data are
    // created by their registered type. The caches are cleared afterwards, so nothing loaded
    // earlier in the process with fewer types known is used again.
    void SetUp() override {
        engine::registerEngineTypes();
        foundation::registerFoundationTypes();
        damage::registerDamageTypes();
        vehicle::registerVehicleTypes();
        input::registerInputGameTypes();
        game::registerGameTypes();
        ui::registerDashboardTypes();
        engine::resources().clear();
        foundation::B::Reset();
        engine::Time::reset();
    }
    // Created before the runtime and destroyed after it, so messages from the runtime's whole life
    // are captured.
    engine::LogCapture log;
    engine::Runtime runtime;
};

TEST_F(DashboardPrefab, LoadsWithEveryWidgetWired) {
    engine::SceneObject* templ = engine::resources().prefab("dashboard");
    ASSERT_NE(templ, nullptr);
    // Counted right after loading and before cloning, so a failure here points at the prefab's
    // data and not at what the dashboard does when it starts.
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 0u);
    // The search covers the children because the component need not sit on the root of the prefab.
    auto* d = runtime.scene().clone(*templ)->getComponentInChildren<ui::CarStateUI>();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->CurrentSpeedText && d->CurrentGearText && d->MeasurementUnits);
    EXPECT_TRUE(d->GearCircleImage && d->ArrowImage && d->ArrowRotateTransform && d->FillTachometrImage);
    EXPECT_TRUE(d->TurboStateGO && d->TurboArrowTransform && d->BoostStateGO && d->BoostFillImage);
    EXPECT_TRUE(d->WheelImageRef && d->EngineImage);
    // The prefab's label follows the unit setting, which is expected to be kilometres per hour
    // unless changed.
    EXPECT_EQ(d->MeasurementUnits->text, "kmh");
}

TEST_F(DashboardPrefab, BindsToAShippedCarAndRunsItsFrames) {
    auto* controller = runtime.scene().createObject("GameController")->addComponent<game::GameController>();
    controller->setEnabled(false);  // only the registration is wanted here
    engine::SceneObject* carTemplate = engine::resources().prefab("hatchback");
    ASSERT_NE(carTemplate, nullptr);
    auto* car = runtime.scene().clone(*carTemplate)->getComponent<vehicle::CarController>();
    ASSERT_NE(car, nullptr);
    auto* d = runtime.scene().clone(*engine::resources().prefab("dashboard"))->getComponentInChildren<ui::CarStateUI>();
    d->UpdateSpeedTime = 0;  // refresh at every frame, so the label matches the car's speed right after one
    ASSERT_TRUE(d->Initialize(car));
    // Compared with the car's own wheel count, as are the gauges below with its engine features,
    // so the test still holds when the car's data change.
    EXPECT_EQ(d->WheelImages.size(), car->Wheels.size());
    for (int i = 0; i < 10; ++i) runtime.frame(0.02f);
    // With no ground under it the car is falling, so its speed is not 0.
    EXPECT_EQ(d->CurrentSpeedText->text, std::to_string(foundation::MathExtentions::ToInt(car->SpeedInHour())));
    // Nothing in the test works the pedals, so the car stays in neutral.
    EXPECT_EQ(d->CurrentGearText->text, "N");
    EXPECT_EQ(d->TurboStateGO->activeSelf(), car->Engine.EnableTurbo);
    EXPECT_EQ(d->BoostStateGO->activeSelf(), car->Engine.EnableBoost);
}

// Ten metres per second is 36 km/h and about 22.37 mph, shown as the whole number 22. This checks
// the conversion and the label together.
TEST_F(DashboardPrefab, TenMetresPerSecondReadInEachUnit) {
    foundation::GameSettings* settings = foundation::B::GameSettings();
    ASSERT_NE(settings, nullptr);
    auto* controller = runtime.scene().createObject("GameController")->addComponent<game::GameController>();
    controller->setEnabled(false);
    auto* car = runtime.scene().clone(*engine::resources().prefab("hatchback"))->getComponent<vehicle::CarController>();
    ASSERT_TRUE(car && car->RB());
    const foundation::MeasurementSystem before = settings->EnumMeasurementSystem;
    for (auto [system, speed, unit] : {std::tuple{foundation::MeasurementSystem::KM, "36", "kmh"},
                                       std::tuple{foundation::MeasurementSystem::Mile, "22", "mph"}}) {
        SCOPED_TRACE(unit);
        // Set before the clone is made, since the dashboard writes its unit label as it starts.
        settings->EnumMeasurementSystem = system;
        auto* d = runtime.scene().clone(*engine::resources().prefab("dashboard"))->getComponentInChildren<ui::CarStateUI>();
        // Without a delay between updates, the single frame below is enough to refresh the speed
        // text.
        d->UpdateSpeedTime = 0;
        d->Initialize(car);
        // Set again in each pass, so the speed gained by falling in the pass before does not carry
        // over. One step of falling changes the total very little: 0.2 downward beside 10 forward
        // gives about 10.002.
        car->RB()->setVelocity(glm::vec3(0, 0, 10));
        runtime.frame(0.02f);  // one fixed step measures the speed, then the frame shows it
        EXPECT_NEAR(car->CurrentSpeed(), 10.0f, 0.1f);
        EXPECT_EQ(d->CurrentSpeedText->text, speed);
        EXPECT_EQ(d->MeasurementUnits->text, unit);
    }
    // The settings are shared by the process, so the unit goes back to what it was before the
    // test.
    settings->EnumMeasurementSystem = before;
}

}  // namespace
