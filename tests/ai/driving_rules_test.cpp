// The arithmetic the AI drivers steer and pedal by, checked against worked
// examples: the target speed a turn allows, the pedal for a target, following,
// the drift driver's hand brake, the race driver's swerving goal, the pedal
// property and boost zones.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ai/ai_trigger.h"
#include "ai/ai_types.h"
#include "ai/base_ai_control.h"
#include "ai/drive_math.h"
#include "ai/race_ai_control.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/engine_types.h"

namespace ai_test {
namespace {

struct TurnCase {
    float angle;
    float expected;  // SpeedLimit 20, MinSpeed 6, LookAngleSppedFactor 30, MaxSpeed 80
};

class TurnSpeeds : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnSpeeds, FallToMinSpeedAtTheLookAngle) {
    const TurnCase& c = GetParam();
    EXPECT_NEAR(ai::TurnSpeed(ai::TurnFactor(c.angle, 30), 6, 20, 80), c.expected, 1e-4f) << c.angle;
}

INSTANTIATE_TEST_SUITE_P(Angles, TurnSpeeds,
                         ::testing::Values(TurnCase{0, 20}, TurnCase{15, 13}, TurnCase{30, 6}, TurnCase{45, 13},
                                           TurnCase{60, 20}, TurnCase{120, 20}));

TEST(DrivingRules, TurnSpeedKeepsWithinMinAndMax) {
    EXPECT_FLOAT_EQ(ai::TurnSpeed(1, 6, 100, 80), 80);  // a route limit above MaxSpeed
    EXPECT_FLOAT_EQ(ai::TurnSpeed(1, 6, 0, 80), 6);     // a zero limit is applied by the pedal, not here
    EXPECT_FLOAT_EQ(ai::TurnFactor(10, 0), 1) << "a look angle of 0 would divide by zero";
}

struct PedalCase {
    float target, speed, expected;
};

class Pedals : public ::testing::TestWithParam<PedalCase> {};

TEST_P(Pedals, FromTargetAndSpeed) {
    const PedalCase& c = GetParam();
    const float pedal = glm::clamp(ai::SpeedRatio(c.target, c.speed), -1.0f, 1.0f);
    EXPECT_FALSE(std::isnan(pedal));
    EXPECT_NEAR(pedal, c.expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Pedals,
                         ::testing::Values(PedalCase{13, 10, 0.3f}, PedalCase{13, 20, -0.35f},
                                           PedalCase{13, 0, 1},   // standing with somewhere to go: full pedal
                                           PedalCase{0, 0, 0},    // standing with nowhere to go: 0 / 0 must not happen
                                           PedalCase{0, 5, -1}, PedalCase{100, 1, 1}));

TEST(DrivingRules, HoldingStillNeedsNoTargetAndNoSpeed) {
    EXPECT_TRUE(ai::HoldsStill(0, 0));
    EXPECT_TRUE(ai::HoldsStill(0, 0.3f));
    EXPECT_FALSE(ai::HoldsStill(0, 5)) << "a moving car brakes first";
    EXPECT_FALSE(ai::HoldsStill(6, 0));
}

TEST(DrivingRules, FollowingAVehicleAhead) {
    // 3 m behind a vehicle at 8 m/s with a target of 20 and Aggressiveness 0.5:
    // follow 14, blend 1/15, target about 14.4.
    EXPECT_NEAR(ai::FollowSpeed(20, 8, 3, 0.5f, 15), 14 + 6.0f / 15, 1e-4f);
    EXPECT_FLOAT_EQ(ai::FollowSpeed(20, 8, 2, 0, 15), 8) << "at 2 m with no aggressiveness: its speed";
    EXPECT_FLOAT_EQ(ai::FollowSpeed(20, 8, 17, 0.5f, 15), 20) << "at the end of the reach it no longer counts";
    EXPECT_FLOAT_EQ(ai::FollowSpeed(20, 30, 3, 0.5f, 15), 20) << "a faster vehicle never raises the target";
}

TEST(DrivingRules, DriftHandBrakeOnlyInSharpTurns) {
    // LookAngleSppedFactor 30: 20 degrees is a sharp turn, 10 is not.
    const ai::DriftPedal fast = ai::DriftPedalFor(20, 30, 15.0f / 25 - 1);  // 25 m/s for a target of 15
    EXPECT_TRUE(fast.handBrake);
    EXPECT_FLOAT_EQ(fast.pedal, 0);
    const ai::DriftPedal lessFast = ai::DriftPedalFor(20, 30, 15.0f / 17 - 1);
    EXPECT_FALSE(lessFast.handBrake);
    EXPECT_FLOAT_EQ(lessFast.pedal, 0) << "never the pedal brake in a sharp turn";
    const ai::DriftPedal straight = ai::DriftPedalFor(10, 30, 15.0f / 25 - 1);
    EXPECT_FALSE(straight.handBrake);
    EXPECT_NEAR(straight.pedal, -0.4f, 1e-5f);
    EXPECT_FLOAT_EQ(ai::DriftPedalFor(20, 30, 0.5f).pedal, 0.5f);
}

TEST(DrivingRules, SteeringInput) {
    EXPECT_FLOAT_EQ(ai::SteerInput(5, 25, 2), 0.4f);
    EXPECT_FLOAT_EQ(ai::SteerInput(-40, 25, 2), -1);
    EXPECT_FLOAT_EQ(ai::SteerInput(5, 0, 2), 0) << "a car without steering";
}

class Components : public ::testing::Test {
protected:
    void SetUp() override {
        engine::registerEngineTypes();
        ai::registerAITypes();
        runtime = std::make_unique<engine::Runtime>();
    }
    template <class T>
    T* make(const char* name) {
        return runtime->scene().createObject(name)->addComponent<T>();
    }
    std::unique_ptr<engine::Runtime> runtime;
};

TEST_F(Components, VerticalSplitsIntoThePedalsAndReadsBackItsMagnitude) {
    auto* d = make<ai::BaseAIControl>("Driver");
    d->SetVertical(-0.4f);
    EXPECT_FLOAT_EQ(d->Acceleration(), 0);
    EXPECT_FLOAT_EQ(d->BrakeReverse(), 0.4f);
    EXPECT_FLOAT_EQ(d->Vertical(), 0.4f);
    d->SetVertical(0.7f);
    EXPECT_FLOAT_EQ(d->Acceleration(), 0.7f);
    EXPECT_FLOAT_EQ(d->BrakeReverse(), 0);
    EXPECT_FLOAT_EQ(d->Vertical(), 0.7f);
}

TEST_F(Components, BoostZonesSwitchBoost) {
    auto* d = make<ai::BaseAIControl>("Driver");
    auto* sure = make<ai::AITrigger>("Sure");
    sure->BoostProbability = 1;
    auto* never = make<ai::AITrigger>("Never");
    auto* half = make<ai::AITrigger>("Half");
    half->BoostProbability = 0.5f;
    EXPECT_FALSE(never->Boost());
    EXPECT_TRUE(half->Boost());

    // A zone of probability 0 entered from outside any zone changes nothing.
    d->SetActiveTrigger(never);
    EXPECT_FALSE(d->Boost());
    // Certain: always on, however the draws fall.
    for (std::uint32_t seed = 0; seed < 50; ++seed) {
        engine::seedGlobalRandom(seed);
        d->SetActiveTrigger(nullptr);
        d->SetActiveTrigger(sure);
        ASSERT_TRUE(d->Boost()) << seed;
    }
    // Leaving it switches boost off; so does going from it into a zone of probability 0.
    d->SetActiveTrigger(nullptr);
    EXPECT_FALSE(d->Boost());
    d->SetActiveTrigger(sure);
    d->SetActiveTrigger(never);
    EXPECT_FALSE(d->Boost());
    EXPECT_EQ(d->ActiveTrigger.get(), never);
    // An even chance comes out on about half the entries.
    engine::seedGlobalRandom(7);
    int on = 0;
    for (int i = 0; i < 2000; ++i) {
        d->SetActiveTrigger(nullptr);
        d->SetActiveTrigger(half);
        on += d->Boost() ? 1 : 0;
    }
    EXPECT_NEAR(on, 1000, 100);
}

struct LateralCase {
    const char* name;
    bool left, right, centre, rearLeft, rearRight;
    float leftDistance, rightDistance, offsetToTargetPoint;
    float expected;  // overtaking widths: 3 to the left, 4 to the right; current offset 0
};

void PrintTo(const LateralCase& c, std::ostream* os) { *os << c.name; }

class LateralGoals : public Components, public ::testing::WithParamInterface<LateralCase> {};

TEST_P(LateralGoals, FollowTheRayRules) {
    const LateralCase& c = GetParam();
    auto* d = make<ai::RaceAIControl>("Racer");
    d->BaseAIConfig.OffsetToTargetPoint = c.offsetToTargetPoint;
    d->MainHits[0].Hit = c.left;
    d->MainHits[0].Distance = c.leftDistance;
    d->MainHits[1].Hit = c.right;
    d->MainHits[1].Distance = c.rightDistance;
    d->MainHits[2].Hit = c.centre;
    d->AdditionalHits[0].Hit = c.rearLeft;
    d->AdditionalHits[1].Hit = c.rearRight;
    EXPECT_FLOAT_EQ(d->LateralGoal(3, 4), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rays, LateralGoals,
    ::testing::Values(
        LateralCase{"BothCornersLeftNearer", true, true, false, false, false, 5, 8, 5, 4},
        LateralCase{"BothCornersRightNearer", true, true, false, false, false, 8, 5, 5, -3},
        LateralCase{"BothCornersWithoutLookAheadGoLeft", true, true, false, false, false, 5, 8, 0, -3},
        LateralCase{"LeftCornerOnly", true, false, true, false, false, 5, 0, 5, 4},
        LateralCase{"RightCornerOnly", false, true, false, false, false, 0, 5, 5, -3},
        LateralCase{"CentreOnlyOnTheLine", false, false, true, false, false, 0, 0, 5, -3},
        LateralCase{"NothingOnTheLine", false, false, false, true, true, 0, 0, 5, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// The shipped tuning assets load as their own kinds, and the race and pursuit
// drivers see cars (the vehicle layer, 9) as well as obstacles (8).
TEST_F(Components, ShippedConfigurationsLoad) {
    auto& r = engine::resources();
    ASSERT_NE(r.asset<ai::BaseAIConfigAsset>("ai_base"), nullptr);
    EXPECT_EQ(r.asset<ai::RaceAIConfigAsset>("ai_base"), nullptr);
    const auto* race = r.asset<ai::RaceAIConfigAsset>("ai_race");
    ASSERT_NE(race, nullptr);
    EXPECT_TRUE(race->RaceAIConfig.ObstacleHitMask.contains(8));
    EXPECT_TRUE(race->RaceAIConfig.ObstacleHitMask.contains(9));
    const auto* drift = r.asset<ai::DriftAIConfigAsset>("ai_drift");
    ASSERT_NE(drift, nullptr);
    EXPECT_TRUE(drift->DriftAIConfig.ObstacleHitMask.contains(9));
    const auto* pursuit = r.asset<ai::PursuitAIConfigAsset>("ai_pursuit");
    ASSERT_NE(pursuit, nullptr);
    EXPECT_TRUE(pursuit->PursuitAIConfig.ObstacleHitMask.contains(9));
    EXPECT_TRUE(pursuit->PursuitAIConfig.ObstacleHitMask.contains(8));
    // Defaults of the records, where the assets leave them.
    EXPECT_EQ(ai::PursuitAIConfig{}.ObstacleHitMask.value, 179457);
    EXPECT_EQ(ai::RaceAIConfig{}.ObstacleHitMask.value, 256);
}

}  // namespace
}  // namespace ai_test
