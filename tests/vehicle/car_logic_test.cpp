// The arithmetic of the car: slip normalisation, the wheel speed limit, the
// engine's free revving with the rev limiter, pedal rules, boost and gears.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "vehicle/car_controller.h"
#include "vehicle/wheel.h"

using namespace vehicle;

namespace {

TEST(WheelSlip, NormalisedSlipRampsAndStepsWhenTheCurveHasNoFall) {
    engine::WheelFrictionCurve fwd{0.4f, 1, 0.8f, 0.5f, 1}, side{0.2f, 1, 0.5f, 0.75f, 1};
    struct Case {
        float forward, sideways, expected;
    };
    const Case cases[] = {
        {0.6f, 0.6f, 0.5f},    // forward 0.5 beats sideways 0.333
        {0.0f, 0.6f, 1.0f / 3.0f},
        {0.9f, 0.0f, 1.0f},    // clamped
        {0.3f, 0.45f, 0.0f},   // the sideways ramp starts at the asymptote slip
        {0.0f, 0.8f, 1.0f},    // and ends at twice it minus the extremum
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Wheel::NormalizedSlip(c.forward, c.sideways, fwd, side), c.expected, 1e-5f) << c.forward << ", " << c.sideways;
    const engine::WheelFrictionCurve flat{0.4f, 1, 0.4f, 0.5f, 1};
    EXPECT_EQ(Wheel::NormalizedSlip(0.39f, 0, flat, flat), 0.0f);
    EXPECT_EQ(Wheel::NormalizedSlip(0.4f, 0, flat, flat), 1.0f);
    EXPECT_EQ(Wheel::NormalizedSlip(0, 0.41f, flat, flat), 1.0f);
}

TEST(WheelSpeedLimit, TorqueTurnsAgainstAWheelFasterThanTheEngineAllows) {
    struct Case {
        float torque, engineRpm, ratio, wheelRpm, expected;
    };
    const Case cases[] = {
        {100, 6000, 4, 2000, -25},   // limit 1500, margin 100: q = 1.25
        {100, 6000, 4, 1000, 100},   // below the limit
        {100, 6000, 4, -2000, 100},  // turning against the gear: no limit
        {100, 6000, 0, 5000, 100},   // neutral: no limit
        {-100, 6000, -4, -2000, 25}, // reverse, rolling backward too fast
        {100, 0, 4, 2000, 100},      // engine stopped: limit 0
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CarController::LimitedWheelTorque(c.torque, c.engineRpm, c.ratio, c.wheelRpm), c.expected, 1e-3f)
            << c.wheelRpm << " rpm, ratio " << c.ratio;
}

class Pedals : public engine::Component, public ICarControl {
    SANDBOX_COMPONENT(Pedals)
public:
    float accel = 0, brake = 0, steer = 0;
    bool hand = false, boost = false;
    float Acceleration() const override { return accel; }
    float BrakeReverse() const override { return brake; }
    float Horizontal() const override { return steer; }
    bool HandBrake() const override { return hand; }
    bool Boost() const override { return boost; }
};

// A car without body or wheels: its engine, gearbox and pedal logic run alone.
class BareCar : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::reset();
        log = std::make_unique<engine::LogCapture>();
        engine::SceneObject* o = runtime.scene().createStaged("Car");
        pedals = o->addComponent<Pedals>();
        car = o->addComponent<CarController>();
        car->Engine.MinRPM = 700;
        car->Engine.MotorTorqueFromRpmCurve = engine::AnimationCurve::constant(1);
        car->Gearbox.GearsRatio = {3.5f, 2.5f, 2.0f, 1.5f, 1.0f};
        car->Gearbox.MainRatio = 1;
        car->Gearbox.ReversGearRatio = 3;
        runtime.scene().bringToLife({o});
        backfires = car->BackFireAction.subscribe([this] { ++backfireCount; });
    }
    engine::Runtime runtime;
    std::unique_ptr<engine::LogCapture> log;
    Pedals* pedals = nullptr;
    CarController* car = nullptr;
    engine::Subscription backfires;
    int backfireCount = 0;
};

TEST_F(BareCar, RatioTableAndDriverComeFromCreation) {
    EXPECT_EQ(car->CarControl(), pedals);
    EXPECT_EQ(car->AllGearsRatio(), (std::vector<float>{-3, 0, 3.5f, 2.5f, 2.0f, 1.5f, 1.0f}));
    EXPECT_EQ(car->MaxMotorTorque(), 0.0f);  // no drive wheel: nothing to share, no division by 0
}

TEST_F(BareCar, NeutralFullThrottleRevsToTheLimiterThenCutsAndClimbsAgain) {
    car->Gearbox.AutomaticGearBox = false;
    pedals->accel = 1;
    engine::seedGlobalRandom(1);
    // Starts at 0 and is pulled up toward 1000 above itself, 30 % of the gap per step.
    car->FixedUpdateEngine();
    EXPECT_FLOAT_EQ(car->TargetRPM(), 1000.0f);
    EXPECT_NEAR(car->EngineRPM(), 300.0f, 1e-3f);
    for (int i = 0; i < 3; ++i) car->FixedUpdateEngine();
    EXPECT_NEAR(car->EngineRPM(), 1200.0f, 1e-2f);  // +300 per step below the 7000 cap
    EXPECT_FLOAT_EQ(car->EngineLoad(), 1.0f);
    int steps = 0;
    while (!car->InCutOff && steps < 500) {
        car->FixedUpdateEngine();
        ++steps;
    }
    ASSERT_TRUE(car->InCutOff);
    EXPECT_GE(car->EngineRPM(), 6800.0f);
    // During the 0.1 s cut the speed falls toward 6400, then is set to it.
    float low = car->EngineRPM();
    for (int i = 0; i < 5; ++i) {
        car->FixedUpdateEngine();
        low = std::min(low, car->EngineRPM());
    }
    EXPECT_TRUE(car->InCutOff);
    car->FixedUpdateEngine();
    EXPECT_FALSE(car->InCutOff);
    EXPECT_GT(car->EngineRPM(), 6400.0f);  // set to 6400, then this step's climb
    EXPECT_LT(low, 6800.0f);
}

TEST_F(BareCar, BackfireChanceAtEachCutFollowsTheProbability) {
    car->Gearbox.AutomaticGearBox = false;
    car->Engine.ProbabilityBackfire = 0.2f;
    pedals->accel = 1;
    engine::seedGlobalRandom(42);
    int cuts = 0;
    bool was = false;
    for (int i = 0; i < 20000; ++i) {
        car->FixedUpdateEngine();
        if (car->InCutOff && !was) ++cuts;
        was = car->InCutOff;
    }
    ASSERT_GT(cuts, 500);
    EXPECT_NEAR(static_cast<double>(backfireCount) / cuts, 0.2, 0.05);
}

TEST_F(BareCar, AutomaticReverseSwapsThePedalsAndEngineHealthScalesThrottle) {
    pedals->accel = 1;
    car->SetCurrentGear(-1);
    car->FixedUpdateEngine();
    EXPECT_FLOAT_EQ(car->CurrentAcceleration(), 0.0f);
    EXPECT_FLOAT_EQ(car->CurrentBrake(), 1.0f);
    car->Gearbox.AutomaticGearBox = false;
    car->FixedUpdateEngine();
    EXPECT_FLOAT_EQ(car->CurrentAcceleration(), 1.0f);

    engine::SceneObject* block = runtime.scene().createObject("Engine block");
    auto* part = block->addComponent<damage::DamageableObject>();
    part->SetDamage(50);
    car->EngineDamageableObject = engine::Handle<damage::DamageableObject>(part);
    car->FixedUpdateEngine();
    EXPECT_FLOAT_EQ(car->CurrentAcceleration(), 0.5f);
}

TEST_F(BareCar, BoostLastsItsReserveAndNeverRefills) {
    car->Engine.EnableBoost = true;
    car->Engine.BoostAmount = 0.1f;
    car->onCreate();  // read the reserve again
    pedals->boost = true;
    int boosted = 0;
    for (int i = 0; i < 20; ++i) {
        car->FixedUpdateEngine();
        if (car->InBoost()) ++boosted;
    }
    EXPECT_EQ(boosted, 5);  // 0.1 s at 0.02 s per step
    car->ResetVehicle();
    car->FixedUpdateEngine();
    EXPECT_FALSE(car->InBoost());
    EXPECT_FLOAT_EQ(car->BoostAmount(), 0.0f);
}

TEST_F(BareCar, GearCommandsTimeTheChangeAndRefuseWhileChanging) {
    std::vector<int> gears;
    auto sub = car->OnChangeGearAction.subscribe([&](int g) { gears.push_back(g); });
    car->Gearbox.AutomaticGearBox = false;
    car->NextGear();
    car->NextGear();  // refused: a change is in progress
    EXPECT_EQ(car->CurrentGear(), 1);
    EXPECT_FLOAT_EQ(car->ChangeGearTimer, car->Gearbox.ChangeUpGearTime);
    EXPECT_TRUE(car->InChangeGear());
    for (int i = 0; i < 20; ++i) car->FixedUpdateTransmition();
    EXPECT_FALSE(car->InChangeGear());
    car->PrevGear();
    for (int i = 0; i < 20; ++i) car->FixedUpdateTransmition();
    car->PrevGear();
    for (int i = 0; i < 20; ++i) car->FixedUpdateTransmition();
    EXPECT_EQ(car->CurrentGear(), -1);
    car->PrevGear();  // nothing below reverse
    EXPECT_EQ(gears, (std::vector<int>{1, 0, -1}));
    for (int i = 0; i < 7; ++i) {
        car->NextGear();
        for (int k = 0; k < 20; ++k) car->FixedUpdateTransmition();
    }
    EXPECT_EQ(car->CurrentGear(), 5);  // top gear stays
    EXPECT_EQ(gears.size(), 9u);
}

TEST_F(BareCar, AutomaticGearboxPicksFirstOrReverseFromThePedalsAtRest) {
    car->FixedUpdateTransmition();
    EXPECT_EQ(car->CurrentGear(), 0);  // no pedal: neutral stays
    pedals->accel = 1;
    car->FixedUpdateEngine();
    car->FixedUpdateTransmition();
    EXPECT_EQ(car->CurrentGear(), 1);
    EXPECT_FALSE(car->InChangeGear());  // set directly, no timer
    pedals->accel = 0;
    // Below idle in first, the downshift rule drops to neutral (a timed change).
    for (int i = 0; i < 20; ++i) {
        car->FixedUpdateEngine();
        car->FixedUpdateTransmition();
    }
    EXPECT_EQ(car->CurrentGear(), 0);
    EXPECT_FALSE(car->InChangeGear());
    pedals->brake = 1;
    car->FixedUpdateEngine();
    car->FixedUpdateTransmition();
    EXPECT_EQ(car->CurrentGear(), -1);
    // In reverse the brake pedal is the throttle; releasing it returns to neutral.
    car->FixedUpdateEngine();
    EXPECT_FLOAT_EQ(car->CurrentAcceleration(), 1.0f);
    pedals->brake = 0;
    car->FixedUpdateEngine();
    car->FixedUpdateTransmition();
    EXPECT_EQ(car->CurrentGear(), 0);
}

TEST_F(BareCar, ResetRaisesTheResetThenTheNeutralGear) {
    std::vector<std::string> order;
    auto a = car->ResetVehicleAction.subscribe([&] { order.push_back("reset"); });
    auto b = car->OnChangeGearAction.subscribe([&](int g) { order.push_back("gear " + std::to_string(g)); });
    car->SetCurrentGear(3);
    order.clear();
    car->transform().setPosition({1, 0, 2});
    car->ResetVehicle();
    EXPECT_EQ(order, (std::vector<std::string>{"reset", "gear 0"}));
    EXPECT_FLOAT_EQ(car->EngineRPM(), car->Engine.MinRPM);
    EXPECT_NEAR(car->transform().position().y, 2.0f, 1e-5f);
    car->ResetVehicle();
    EXPECT_EQ(order.size(), 3u);  // already neutral: no gear event
}

}  // namespace
