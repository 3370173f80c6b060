// The race driver at pace, on routes made for it: on a long straight it reaches
// its target speed and holds it within a few per cent (a pedal that eases off in
// proportion to the remaining gap settles far below a high target), and the
// rear-driven sports car brakes into hairpins and powers out of them without
// spinning round, with full throttle from the apex on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ai/race_ai_control.h"
#include "ai_fixture.h"

namespace ai_test {
namespace {

struct StraightCase {
    const char* prefab;
    float target;  // m/s, the route's speed limit all along
};

class StraightSpeed : public AISceneTest, public ::testing::WithParamInterface<StraightCase> {};

TEST_P(StraightSpeed, ReachesAndHoldsTheRoutesSpeedLimit) {
    const StraightCase& c = GetParam();
    std::vector<Waypoint> straight;
    // 2.9 km across the test pad, which ends 1.5 km either side of its centre.
    for (int i = 0; i <= 290; ++i) straight.push_back({{0, 0, 10.0f * static_cast<float>(i) - 1450}, 3, 3, c.target});
    SceneBuilder scene;
    const int route = scene.route("Straight", straight, false);
    scene.car("Racer", c.prefab, {0, 0.05f, -1440}, 0, raceDriver(route));
    ASSERT_NO_FATAL_FAILURE(load(scene, "ai_straight_speed.json"));
    vehicle::CarController* racer = car("Racer");
    ASSERT_NE(racer, nullptr);

    // Held over a kilometre, after a run-up of 1.4 km.
    float lowest = 1e9f, highest = 0;
    for (float t = 0; t < 150 && racer->transform().position().z < 1000; t += 0.02f) {
        run(0.02f);
        if (racer->transform().position().z < 0) continue;
        lowest = std::min(lowest, racer->CurrentSpeed());
        highest = std::max(highest, racer->CurrentSpeed());
    }
    ASSERT_GE(racer->transform().position().z, 1000) << "the car never got there";
    EXPECT_GT(lowest, 0.97f * c.target) << c.prefab << " for " << c.target << " m/s";
    EXPECT_LT(highest, 1.02f * c.target) << c.prefab << " for " << c.target << " m/s";
    EXPECT_EQ(resets("Racer"), 0);
}

// The sports car's top speed is about 82 m/s, the hatchback's 50.
INSTANTIATE_TEST_SUITE_P(Cars, StraightSpeed,
                         ::testing::Values(StraightCase{"sportscar", 70}, StraightCase{"sportscar", 30},
                                           StraightCase{"hatchback", 44}),
                         [](const auto& p) { return std::string(p.param.prefab) + std::to_string(int(p.param.target)); });

struct HairpinCase {
    const char* name;
    float radius, straightLimit, cornerLimit, brakeDistance;
};

class Hairpins : public AISceneTest, public ::testing::WithParamInterface<HairpinCase> {};

TEST_P(Hairpins, TheRearDrivenCarBrakesInAndPowersOutWithoutSpinning) {
    const HairpinCase& c = GetParam();
    // Two 250 m straights joined by hairpins.
    SceneBuilder scene;
    const int route = scene.route("Hairpins", oval(250, c.radius, 5, c.straightLimit, c.cornerLimit, c.brakeDistance, 4), true);
    scene.car("Racer", "sportscar", {0, 0.05f, 20}, 0, raceDriver(route));
    ASSERT_NO_FATAL_FAILURE(load(scene, "ai_hairpin_exit.json"));
    vehicle::CarController* racer = car("Racer");
    ASSERT_NE(racer, nullptr);
    run(0.02f);
    auto* driver = driverOf<ai::RaceAIControl>("Racer");
    ASSERT_NE(driver, nullptr);
    const float start = driver->ProgressDistance(), length = driver->AIPath->Length();

    float widestSlide = 0, farthestOff = 0;
    for (float t = 0; t < 150 && driver->ProgressDistance() - start < 2 * length; t += 0.02f) {
        run(0.02f);
        if (racer->CurrentSpeed() > 5) widestSlide = std::max(widestSlide, std::fabs(racer->VelocityAngle()));
        const glm::vec3 off = racer->transform().position() - driver->ProgressPoint().Position;
        farthestOff = std::max(farthestOff, glm::length(glm::vec2(off.x, off.z)));
    }
    EXPECT_GE(driver->ProgressDistance() - start, 2 * length) << "two laps, four hairpins";
    EXPECT_LT(widestSlide, 15.0f) << "degrees between the car's nose and its motion";
    EXPECT_LT(farthestOff, 6.0f) << "metres from the route";
    EXPECT_EQ(resets("Racer"), 0);
}

// About 0.8 g through the hairpin; braking at about 0.7 g and 1 g before it.
INSTANTIATE_TEST_SUITE_P(Routes, Hairpins,
                         ::testing::Values(HairpinCase{"Tight", 15, 45, 10.8f, 140}, HairpinCase{"TightLateBraking", 15, 45, 10.8f, 95},
                                           HairpinCase{"WideLateBraking", 30, 60, 15.3f, 180}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace ai_test
