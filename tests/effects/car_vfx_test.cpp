// The effects of a car built here, with no scene file: the wheel particle
// intensity, the engine-damage smoke stages, backfires and exhaust, and the
// setup errors of effects on something that is not a car.

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "damage/damageable_object.h"
#include "effects/car_vfx.h"
#include "effects/effects_types.h"
#include "effects/vehicle_vfx.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "vehicle/car_controller.h"
#include "vehicle/ground_config.h"

using namespace effects;

namespace {

// Checks a car's visual effects in two parts: a table of inputs for the static wheel particle
// intensity, which needs no scene, and a fixture that assembles a car with its effects in code.
// build() creates the objects, links them by handles and only then brings them to life. Tests then
// damage the engine part, raise the car's events or step a frame, and read which smoke stages are
// active or how many particles a system holds. The tests of faulty setups expect disabled effects
// and a logged error instead.
TEST(WheelParticles, IntensityScalesWithTemperatureAndSpeed) {
    struct Case {
        const char* name;
        bool temperatureDependent, speedDependent, hasSlip;
        float temperature, speed, expected;  // k for r = 0.8
    };
    // The result is r times one factor for each flag that is set. The speed factor is 0.5 at 15
    // m/s and stops at 1, and slip lifts it to 1 even at 5 m/s. With both flags the factors
    // multiply, 0.8 * 0.5 * 0.5 = 0.2; with neither, temperature and speed have no effect.
    const Case cases[] = {
        {"speed dependent at 15 m/s, no slip", false, true, false, 0.0f, 15.0f, 0.8f * 0.5f},
        {"speed dependent at 45 m/s", false, true, false, 0.0f, 45.0f, 0.8f},
        {"speed dependent while slipping", false, true, true, 0.0f, 5.0f, 0.8f},
        {"speed dependent standing still", false, true, false, 0.0f, 0.0f, 0.0f},
        {"temperature dependent", true, false, true, 0.25f, 10.0f, 0.8f * 0.25f},
        {"both", true, true, false, 0.5f, 15.0f, 0.8f * 0.5f * 0.5f},
        {"neither", false, false, false, 0.9f, 3.0f, 0.8f},
    };
    for (const auto& c : cases) {
        vehicle::GroundConfig config;
        config.TemperatureDependent = c.temperatureDependent;
        config.SpeedDependent = c.speedDependent;
        EXPECT_NEAR(VehicleVFX::WheelParticleIntensity(0.8f, config, c.hasSlip, c.temperature, c.speed), c.expected, 1e-6f) << c.name;
    }
}

// ---- a car of its own: engine stages, backfire, exhaust, setup errors ----

class BuiltCar : public ::testing::Test {
protected:
    void SetUp() override {
        effects::registerEffectsTypes();
        engine::Time::reset();
        // Capturing starts before build(), so errors logged while the objects come to life are
        // recorded.
        log = std::make_unique<engine::LogCapture>();
    }
    engine::ParticleSystem* addSystem(engine::SceneObject* parent, const char* name) {
        auto* ps = scene().createStaged(name, parent)->addComponent<engine::ParticleSystem>();
        // With no start on awake and no emission rate, a system holds just the particles the
        // effects emit, which makes exact counts possible.
        ps->playOnAwake = false;
        ps->rateOverTime = 0;
        return ps;
    }
    // Root with a car controller and an engine part; the effects object below it.
    void build(bool withCar = true) {
        engine::SceneObject* root = scene().createStaged("Car");
        // The effects object sits below the root because the effects look for their vehicle among
        // their parents.
        engine::SceneObject* fxObject = scene().createStaged("FX", root);
        if (withCar) {
            car = root->addComponent<vehicle::CarController>();
            engineBlock = scene().createStaged("Engine", root)->addComponent<damage::DamageableObject>();
            car->EngineDamageableObject = engine::Handle<damage::DamageableObject>(engineBlock);
        } else {
            // A vehicle that is not a car: car and engineBlock stay null, so a test that passes
            // false must not use them.
            root->addComponent<vehicle::VehicleController>();
        }
        fx = fxObject->addComponent<CarVFX>();
        stage75 = addSystem(fxObject, "Smoke75");
        stage50 = addSystem(fxObject, "Smoke50");
        stage25 = addSystem(fxObject, "Smoke25");
        fx->EngineHealth75Particles = engine::Handle<engine::ParticleSystem>(stage75);
        fx->EngineHealth50Particles = engine::Handle<engine::ParticleSystem>(stage50);
        fx->EngineHealth25Particles = engine::Handle<engine::ParticleSystem>(stage25);
        backfire = addSystem(fxObject, "Backfire");
        exhaust = addSystem(fxObject, "Exhaust");
        fx->BackFireParticles = {engine::Handle<engine::ParticleSystem>(backfire)};
        fx->ExhaustParticles = {engine::Handle<engine::ParticleSystem>(exhaust)};
        // This comes last so that every handle is set before the components start; the other
        // objects hang below root, so passing root is enough.
        scene().bringToLife({root});
    }
    std::array<bool, 3> shown() const {
        // The order 75, 50, 25 must match the expected arrays in the stage test.
        return {stage75->object().activeSelf(), stage50->object().activeSelf(), stage25->object().activeSelf()};
    }
    engine::Scene& scene() { return runtime.scene(); }

    // Declared before runtime and so destroyed after it, which keeps the capture in place while
    // the scene is torn down.
    std::unique_ptr<engine::LogCapture> log;
    engine::Runtime runtime;
    vehicle::CarController* car = nullptr;
    damage::DamageableObject* engineBlock = nullptr;
    CarVFX* fx = nullptr;
    engine::ParticleSystem *stage75 = nullptr, *stage50 = nullptr, *stage25 = nullptr, *backfire = nullptr, *exhaust = nullptr;
};

TEST_F(BuiltCar, EngineSmokeStagesFollowTheEnginesHealth) {
    build();
    ASSERT_TRUE(fx->enabled());
    EXPECT_EQ(shown(), (std::array<bool, 3>{false, false, false}));
    struct Step {
        float damage;
        std::array<bool, 3> expected;  // 75, 50, 25 stages
    };
    // Damage adds up to 20, 30, 60 and 80 of 100. At 40 % the second stage replaces the first, but
    // at 20 % the third joins the second instead of replacing it.
    const Step steps[] = {
        {20, {false, false, false}},  // 80 %
        {10, {true, false, false}},   // 70 %
        {30, {false, true, false}},   // 40 %
        {20, {false, true, true}},    // 20 %
    };
    for (const auto& s : steps) {
        engineBlock->SetDamage(s.damage);
        EXPECT_EQ(shown(), s.expected) << "at " << engineBlock->HealthPercent() * 100 << " %";
    }
}

TEST_F(BuiltCar, BackfiresAndEngineLoadEmitOneParticleEach) {
    build();
    car->BackFireAction.invoke();
    car->BackFireAction.invoke();
    // Read before any frame runs, so no particle can have aged out: two events, two particles.
    EXPECT_EQ(backfire->particleCount(), 2);
    runtime.frame(0.02f);
    EXPECT_EQ(exhaust->particleCount(), 0) << "no exhaust without engine load";
}

TEST_F(BuiltCar, WithoutAVehicleAboveTheEffectsSwitchOff) {
    // build() is not called here, so fx and car are null and this object has no parent to search.
    engine::SceneObject* lone = scene().createStaged("LoneFX");
    auto* plain = lone->addComponent<VehicleVFX>();
    scene().bringToLife({lone});
    EXPECT_FALSE(plain->enabled());
    EXPECT_TRUE(log->contains(engine::LogLevel::Error, "[LoneFX] VehicleVFX without VehicleController in parent"));
    // Effects that switch off must not leave their "Effects for" object in the scene.
    EXPECT_EQ(scene().find("Effects for LoneFX"), nullptr);
}

TEST_F(BuiltCar, CarEffectsOnAVehicleThatIsNotACarSwitchOff) {
    build(false);
    EXPECT_FALSE(fx->enabled());
    // The root does have a VehicleController, yet CarVFX logs the same message as when there is no
    // vehicle at all.
    EXPECT_TRUE(log->contains(engine::LogLevel::Error, "[FX] VehicleVFX without VehicleController in parent"));
}

}  // namespace
