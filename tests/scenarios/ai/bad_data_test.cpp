// Scene data an AI driver cannot drive by: a route of fewer than two waypoints
// or of length 0, speed limits below zero, no route, no configuration or an
// unknown one, no car to drive. Each is reported with the object and field,
// and the car stands still with the hand brake on; nothing crashes, nothing
// turns into NaN.

#include <gtest/gtest.h>

#include <cmath>

#include "ai/drift_ai_control.h"
#include "ai/race_ai_control.h"
#include "ai_fixture.h"

namespace ai_test {
namespace {

struct BadData {
    const char* name;
    const char* driver;              // RaceAIControl or DriftAIControl
    std::vector<Waypoint> route;     // none: the scene has no route
    const char* routeAsset;          // the route's configuration asset, or none
    const char* driverAsset;         // the driver's, or none
    const char* message;             // logged (at warning or error level)
    bool disabled;                   // the driver switched itself off
    bool steers;                     // still working its route, only with nothing to go for
};

void PrintTo(const BadData& b, std::ostream* os) { *os << b.name; }

std::vector<Waypoint> line(float limit) {
    return {{{0, 0, -10}, 2, 2, limit}, {{0, 0, 50}, 2, 2, limit}, {{0, 0, 110}, 2, 2, limit}};
}

class BadAIData : public AISceneTest, public ::testing::WithParamInterface<BadData> {};

TEST_P(BadAIData, CarHoldsStillWithTheHandBrake) {
    const BadData& b = GetParam();
    SceneBuilder scene;
    Json fields = Json::object();
    if (!b.route.empty()) fields["AIPath"] = {{"id", scene.route("Route", b.route, true, Json::object(), b.routeAsset)}};
    if (b.driverAsset) fields["AIConfigAsset"] = {{"asset", b.driverAsset}};
    scene.car("Car", "hatchback", {0, 0.05f, 0}, 0, {{"type", b.driver}, {"fields", fields}});
    ASSERT_NO_FATAL_FAILURE(load(scene, "ai_bad_data.json"));
    vehicle::CarController* c = car("Car");
    auto* d = driverOf<ai::PositioningAIControl>("Car");
    ASSERT_NE(d, nullptr);
    run(0.5f);  // settles on its wheels
    const glm::vec3 start = c->transform().position();
    run(3);
    const glm::vec3 end = c->transform().position();
    ASSERT_FALSE(std::isnan(end.x) || std::isnan(end.y) || std::isnan(end.z));
    EXPECT_LT(glm::length(glm::vec2(end.x - start.x, end.z - start.z)), 0.05f);
    EXPECT_LT(c->CurrentSpeed(), 0.1f);
    EXPECT_TRUE(c->InHandBrake());
    EXPECT_EQ(d->Acceleration(), 0);
    if (!b.steers) {
        EXPECT_EQ(d->Horizontal(), 0);
    }
    EXPECT_EQ(d->enabled(), !b.disabled);
    EXPECT_TRUE(log->contains(b.message)) << b.message;
    EXPECT_EQ(resets("Car"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadAIData,
    ::testing::Values(
        BadData{"RouteOfOneWaypoint", "RaceAIControl", {{{0, 0, 20}}}, "ai_race", nullptr,
                "[Car] RaceAIControl.AIPath \"Route\": 1 waypoint(s), a route needs at least 2", false, false},
        BadData{"RouteOfLengthZero", "DriftAIControl", {{{0, 0, 20}}, {{0, 0, 20}}}, "ai_drift", nullptr,
                "[Car] DriftAIControl.AIPath \"Route\": every waypoint is at the same place", false, false},
        BadData{"NegativeSpeedLimits", "RaceAIControl", line(-5), "ai_race", nullptr,
                "[Route] AIPath.Waypoints[0].SpeedLimit -5 is negative: 0 is used", false, true},
        BadData{"ZeroSpeedLimitsDrift", "DriftAIControl", line(0), "ai_drift", nullptr, "", false, true},
        BadData{"NoConfigurationAnywhere", "RaceAIControl", line(20), nullptr, nullptr, "[Car] AIConfig not found", true, false},
        BadData{"UnknownConfigurationAsset", "DriftAIControl", line(20), nullptr, "ai_no_such_config",
                "[Car] AIConfig not found", true, false},
        BadData{"NoRouteInTheScene", "RaceAIControl", {}, nullptr, "ai_race", "[Car] AIPath not found", true, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(AISceneTest, DriverWithoutACarSaysSoAndStops) {
    SceneBuilder scene;
    const int route = scene.route("Route", line(20), true);
    scene.add({{"name", "NotACar"}, {"components", Json::array({raceDriver(route)})}});
    ASSERT_NO_FATAL_FAILURE(load(scene, "ai_no_car.json"));
    run(0.5f);
    auto* d = driverOf<ai::RaceAIControl>("NotACar");
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->enabled());
    EXPECT_TRUE(log->contains(engine::LogLevel::Error, "[NotACar] RaceAIControl without CarController"));
}

TEST_F(AISceneTest, RouteDestroyedUnderADriverStopsTheCar) {
    SceneBuilder scene;
    std::vector<Waypoint> points;
    for (float z = -20; z <= 600; z += 20) points.push_back({{0, 0, z}, 2, 2, 15});
    const int route = scene.route("Route", points, false);
    scene.car("Car", "hatchback", {0, 0.05f, 0}, 0, raceDriver(route));
    ASSERT_NO_FATAL_FAILURE(load(scene, "ai_route_gone.json"));
    run(5);
    ASSERT_GT(car("Car")->CurrentSpeed(), 8.0f);
    runtime->scene().destroy(*runtime->scene().find("Route"));
    run(6);
    auto* d = driverOf<ai::RaceAIControl>("Car");
    EXPECT_FALSE(d->AIPath);
    EXPECT_TRUE(d->HandBrake());
    EXPECT_EQ(d->Vertical(), 0);
    EXPECT_LT(car("Car")->CurrentSpeed(), 0.2f);
}

// At the end of an open route the driver stops: hand brake on, pedals and steering zero.
class OpenRouteEnd : public AISceneTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OpenRouteEnd, StopsWithTheHandBrake) {
    SceneBuilder scene;
    std::vector<Waypoint> points;
    for (float z = -10; z <= 70; z += 20) points.push_back({{0, 0, z}, 2, 2, 12});
    const bool drift = std::string(GetParam()) == "DriftAIControl";
    const int route = scene.route("Route", points, false, Json::object(), drift ? "ai_drift" : "ai_race");
    scene.car("Car", "sportscar", {0, 0.05f, 0}, 0, {{"type", GetParam()}, {"fields", {{"AIPath", {{"id", route}}}}}});
    ASSERT_NO_FATAL_FAILURE(load(scene, "ai_open_route.json"));
    vehicle::CarController* c = car("Car");
    auto* d = driverOf<ai::PositioningAIControl>("Car");
    float fastest = 0;
    for (float t = 0; t < 30 && !d->Finished(); t += 0.02f) {
        run(0.02f);
        fastest = std::max(fastest, c->CurrentSpeed());
    }
    ASSERT_TRUE(d->Finished());
    EXPECT_GT(fastest, 8.0f);
    run(0.02f);
    EXPECT_TRUE(d->HandBrake());
    EXPECT_EQ(d->Vertical(), 0);
    EXPECT_EQ(d->Horizontal(), 0);
    run(6);
    EXPECT_LT(c->CurrentSpeed(), 0.2f);
    EXPECT_GT(c->transform().position().z, 55.0f);
}

INSTANTIATE_TEST_SUITE_P(Drivers, OpenRouteEnd, ::testing::Values("RaceAIControl", "DriftAIControl"),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
}  // namespace ai_test
