// The point-mass reference lap against lap times worked out by hand, and the
// acceleration curve it reads.

#include <gtest/gtest.h>

#include <cmath>

#include "app/reference_lap.h"

using namespace app;

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kG = 9.81;

AccelerationCurve constantAcceleration(float a, float top) {
    AccelerationCurve c;
    c.speeds = {0.0f, top};
    c.accelerations = {a, a};
    c.topSpeed = top;
    return c;
}

// A closed stadium: two straights of `straight` metres joined by half circles of
// radius r, sampled about every metre, starting at the beginning of a straight.
std::vector<glm::vec3> stadium(double straight, double r) {
    std::vector<glm::vec3> p;
    const int ns = static_cast<int>(straight);
    const int nc = static_cast<int>(std::round(kPi * r));
    for (int side = 0; side < 2; ++side) {
        const double sign = side == 0 ? 1.0 : -1.0;
        for (int i = 0; i < ns; ++i) p.emplace_back(sign * r, 0.0f, sign * (-straight / 2 + straight * i / ns));
        for (int i = 0; i < nc; ++i) {
            const double phi = kPi * i / nc;
            p.emplace_back(sign * r * std::cos(phi), 0.0f, sign * (straight / 2 + r * std::sin(phi)));
        }
    }
    return p;
}

std::vector<glm::vec3> circle(double r, int n) {
    std::vector<glm::vec3> p;
    for (int i = 0; i < n; ++i) p.emplace_back(r * std::cos(2 * kPi * i / n), 1.5f, r * std::sin(2 * kPi * i / n));
    return p;
}

}  // namespace

TEST(ReferenceLap, MatchesHandWorkedLapTimes) {
    const GripLimits grip;  // 0.8 g either way
    const double b = 0.8 * kG;
    // Stadium, straights 400 m, bends of 50 m: bend speed vc = sqrt(0.8 g 50) = 19.81 m/s.
    const double vc = std::sqrt(0.8 * kG * 50);
    const double bend = kPi * 50 / vc;
    // Accelerating at 4 m/s^2 and braking at b, the straight peaks where
    // (vp^2 - vc^2) (1 / 2a + 1 / 2b) = 400: vp = 50.1 m/s, below a top speed of 60.
    const double vp = std::sqrt(vc * vc + 800 / (1 / 4.0 + 1 / b));
    const double freeStraight = (vp - vc) / 4.0 + (vp - vc) / b;
    // With a top speed of 40 m/s it runs at 40 between accelerating and braking.
    const double accel = (1600 - vc * vc) / 8, brake = (1600 - vc * vc) / (2 * b);
    const double cappedStraight = (40 - vc) / 4.0 + (40 - vc) / b + (400 - accel - brake) / 40;
    struct Case {
        const char* name;
        std::vector<glm::vec3> path;
        bool looped;
        AccelerationCurve curve;
        double expected;
        double tolerance;  // share of the expected time
    };
    const Case cases[] = {
        {"a circle of 100 m at its bend speed", circle(100, 628), true, constantAcceleration(5, 100),
         2 * kPi * 100 / std::sqrt(0.8 * kG * 100), 0.002},
        {"a circle where the top speed is the limit", circle(100, 628), true, constantAcceleration(5, 20),
         2 * kPi * 100 / 20, 0.002},
        {"a stadium, the straights too short for the top speed", stadium(400, 50), true, constantAcceleration(4, 60),
         2 * (freeStraight + bend), 0.01},
        {"a stadium where the car reaches its top speed", stadium(400, 50), true, constantAcceleration(4, 40),
         2 * (cappedStraight + bend), 0.01},
        {"an open straight from rest: t = sqrt(2 L / a)", [] {
             std::vector<glm::vec3> p;
             for (int i = 0; i <= 200; ++i) p.emplace_back(0.0f, 0.0f, static_cast<float>(i));
             return p;
         }(),
         false, constantAcceleration(5, 100), std::sqrt(2 * 200 / 5.0), 0.002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReferenceLap lap = referenceLap(c.path, c.looped, c.curve, grip);
        EXPECT_NEAR(lap.time, c.expected, c.expected * c.tolerance);
        EXPECT_LE(lap.maxSpeed, c.curve.topSpeed + 1e-3f);
    }
}

TEST(ReferenceLap, LessGripOrPowerIsSlower) {
    const auto track = stadium(400, 50);
    const GripLimits grip;
    const double quick = referenceLap(track, true, constantAcceleration(6, 60), grip).time;
    EXPECT_GT(referenceLap(track, true, constantAcceleration(3, 60), grip).time, quick);
    EXPECT_LT(referenceLap(stadium(400, 30), true, constantAcceleration(6, 60), grip).minSpeed,
              referenceLap(track, true, constantAcceleration(6, 60), grip).minSpeed);
    EXPECT_GT(referenceLap(track, true, constantAcceleration(6, 60), GripLimits{0.5f, 0.8f}).time, quick);
    EXPECT_GT(referenceLap(track, true, constantAcceleration(6, 60), GripLimits{0.8f, 0.4f}).time, quick);
}

TEST(ReferenceLap, SampledRoutePassesThroughItsWaypointsAndCloses) {
    const std::vector<glm::vec3> square = {{0, 0, 0}, {0, 0, 40}, {40, 0, 40}, {40, 0, 0}};
    const auto looped = sampleRoute(square, true, 1.0f);
    ASSERT_EQ(looped.size(), 160u);  // four 40 m chords at 1 m
    for (std::size_t k = 0; k < square.size(); ++k) EXPECT_EQ(looped[k * 40], square[k]);
    for (std::size_t i = 1; i < looped.size(); ++i) EXPECT_LT(glm::length(looped[i] - looped[i - 1]), 1.5f) << i;
    EXPECT_LT(glm::length(looped.back() - looped.front()), 1.5f) << "the loop comes back to its start";
    const auto open = sampleRoute(square, false, 1.0f);
    EXPECT_EQ(open.back(), square.back());
    EXPECT_TRUE(sampleRoute({{0, 0, 0}}, true, 1.0f).empty());
}

TEST(AccelerationCurve, InterpolatesAndStopsAtTopSpeed) {
    // Reached 1, 2, 3, 4 m/s at 0.25, 0.5, 1.0, 2.0 s: 4, 4, 2 and 1 m/s^2 at 0.5 .. 3.5 m/s.
    const AccelerationCurve c = AccelerationCurve::fromSpeedCrossings({0.25, 0.5, 1.0, 2.0}, 4.2f);
    ASSERT_EQ(c.speeds.size(), 4u);
    EXPECT_FLOAT_EQ(c.at(0.0f), 4.0f);
    EXPECT_FLOAT_EQ(c.at(1.0f), 4.0f);
    EXPECT_FLOAT_EQ(c.at(2.0f), 3.0f);
    EXPECT_FLOAT_EQ(c.at(3.5f), 1.0f);
    EXPECT_FLOAT_EQ(c.at(4.0f), 1.0f);
    EXPECT_FLOAT_EQ(c.at(4.2f), 0.0f);
    // Two speeds crossed in one step: the later interval covers both.
    const AccelerationCurve jump = AccelerationCurve::fromSpeedCrossings({0.5, 1.0, 1.0}, 3.0f);
    ASSERT_EQ(jump.speeds.size(), 2u);
    EXPECT_FLOAT_EQ(jump.accelerations[1], 2.0f);
}
