// The race driver's pedal and the guard that keeps it inside the tyres' grip,
// checked against worked cases: full throttle until close to the target and a
// proportional band that holds it, coasting just above it before braking; the
// throttle backing off while the driven wheels spin or the car slides, the
// brake while a wheel locks or the car slides, and both coming back once the
// tyres hold again.

#include <gtest/gtest.h>

#include "ai/drive_math.h"
#include "ai/grip_guard.h"

namespace ai_test {
namespace {

struct PedalCase {
    float target, speed, expected;
};

class RacePedals : public ::testing::TestWithParam<PedalCase> {};

TEST_P(RacePedals, FromTargetAndSpeed) {
    const PedalCase& c = GetParam();
    EXPECT_NEAR(ai::RacePedal(ai::SpeedRatio(c.target, c.speed)), c.expected, 1e-4f) << c.target << " at " << c.speed;
}

// At 51 m/s for 75 the ratio alone gave 0.47: the car settled where that much
// throttle met its drag. The band of 4 % makes it full throttle there.
INSTANTIATE_TEST_SUITE_P(Cases, RacePedals,
                         ::testing::Values(PedalCase{75, 51, 1}, PedalCase{13, 10, 1}, PedalCase{75, 0, 1},
                                           PedalCase{51, 50, 0.5f},   // 2 % below: half throttle
                                           PedalCase{50, 50, 0},      // on target
                                           PedalCase{50, 50.5f, 0},   // 1 % over: coasting
                                           PedalCase{50, 52, -0.3077f},  // 3.8 % over: braking
                                           PedalCase{13, 20, -1},     // well over: full brake
                                           PedalCase{0, 0, 0}));      // nowhere to go: no pedal

ai::GripReading reading(float driveSlip, float wheelSlip, float slideAngle, float speed) {
    ai::GripReading g;
    g.driveSlip = driveSlip;
    g.wheelSlip = wheelSlip;
    g.slideAngle = slideAngle;
    g.speed = speed;
    return g;
}

constexpr float kDt = 0.02f;

TEST(GripGuard, TyresThatHoldPassThePedalUnchanged) {
    ai::GripGuard guard;
    const ai::GripReading fine = reading(0.05f, 0.05f, 2, 30);
    EXPECT_FLOAT_EQ(guard.Limit(1, fine, kDt), 1);
    EXPECT_FLOAT_EQ(guard.Limit(-1, fine, kDt), -1);
    EXPECT_FLOAT_EQ(guard.Limit(0.4f, fine, kDt), 0.4f);
}

struct SlipCase {
    const char* what;
    ai::GripReading grip;
    float pedal;
    bool cutsThrottle, cutsBrake;
};

class GripLoss : public ::testing::TestWithParam<SlipCase> {};

TEST_P(GripLoss, BacksOffThePedalsItConcerns) {
    const SlipCase& c = GetParam();
    ai::GripGuard guard;
    float applied = 0;
    for (int i = 0; i < 10; ++i) applied = guard.Limit(c.pedal, c.grip, kDt);  // 0.2 s past the grip
    EXPECT_EQ(guard.ThrottleLimit() < 1, c.cutsThrottle) << c.what;
    EXPECT_EQ(guard.BrakeLimit() < 1, c.cutsBrake) << c.what;
    if (c.cutsThrottle) EXPECT_NEAR(guard.ThrottleLimit(), ai::GripGuard::kMinThrottle, 1e-5f) << c.what;
    if (c.pedal > 0) EXPECT_FLOAT_EQ(applied, guard.ThrottleLimit()) << c.what;
    if (c.pedal < 0) EXPECT_FLOAT_EQ(applied, -guard.BrakeLimit()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GripLoss,
    ::testing::Values(SlipCase{"driven wheels spinning", reading(0.5f, 0.5f, 0, 10), 1, true, false},
                      SlipCase{"sliding out of a corner", reading(0.1f, 0.1f, -12, 10), 1, true, true},
                      SlipCase{"a wheel locking under braking", reading(0, 0.6f, 0, 20), -1, false, true},
                      SlipCase{"sliding while braking", reading(0, 0.1f, 12, 20), -1, true, true},
                      // Turning on the spot the slide angle means nothing.
                      SlipCase{"slow, at a large angle", reading(0.1f, 0.1f, 40, 2), 1, false, false}));

TEST(GripGuard, LimitsComeBackGentlyOnceTheTyresHold) {
    ai::GripGuard guard;
    for (int i = 0; i < 10; ++i) guard.Limit(1, reading(0.5f, 0.5f, 0, 10), kDt);
    ASSERT_NEAR(guard.ThrottleLimit(), ai::GripGuard::kMinThrottle, 1e-5f);
    const ai::GripReading fine = reading(0.05f, 0.05f, 0, 10);
    guard.Limit(1, fine, kDt);
    EXPECT_NEAR(guard.ThrottleLimit(), ai::GripGuard::kMinThrottle + ai::GripGuard::kRestoreRate * kDt, 1e-5f);
    for (int i = 0; i < 100; ++i) guard.Limit(1, fine, kDt);
    EXPECT_FLOAT_EQ(guard.ThrottleLimit(), 1) << "back in full within about half a second";
    EXPECT_FLOAT_EQ(guard.Limit(1, fine, kDt), 1);
}

}  // namespace
}  // namespace ai_test
