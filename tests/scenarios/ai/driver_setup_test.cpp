// How drivers take their place: the progress point starts at the route
// distance nearest the car and only moves forward, a route driver keeps its
// car from a player's rig, boost zones switch boost as the car passes through
// them, and a pursuer without a configuration drives by the defaults.

#include <gtest/gtest.h>

#include <cmath>

#include "ai/pursuit_ai_control.h"
#include "ai/race_ai_control.h"
#include "ai_fixture.h"
#include "engine/physics/rigid_body.h"
#include "input/user_input.h"

namespace ai_test {
namespace {

std::vector<Waypoint> straight(float limit) {
    std::vector<Waypoint> points;
    for (float z = -20; z <= 600; z += 20) points.push_back({{0, 0, z}, 2, 2, limit});
    return points;
}

TEST_F(AISceneTest, ProgressStartsNearestTheCarAndOnlyMovesForward) {
    SceneBuilder scene;
    const int route = scene.route("Line", straight(15), false);
    // Beside the middle of the route, 5 m to its right.
    scene.car("Car", "hatchback", {5, 0.05f, 300}, 0, raceDriver(route));
    ASSERT_NO_FATAL_FAILURE(load(scene, "ai_progress.json"));
    auto* d = driverOf<ai::RaceAIControl>("Car");
    run(0.02f);
    // 320 m from the route's start at z = -20, give or take the 0.5 m sampling.
    EXPECT_NEAR(d->ProgressDistance(), 320, 0.75f);
    EXPECT_NEAR(d->ProgressPoint().Position.z, 300, 0.75f);
    float last = d->ProgressDistance();
    for (int i = 0; i < 250; ++i) {
        run(0.02f);
        ASSERT_GE(d->ProgressDistance(), last);
        last = d->ProgressDistance();
        // The progress point stays on or just ahead of the car (which moves on
        // in the physics step after the driver's step).
        const float ahead = d->ProgressPoint().Position.z - car("Car")->transform().position().z;
        const float stepLength = std::max(0.5f, car("Car")->CurrentSpeed() * 0.02f);
        ASSERT_GE(ahead, -stepLength - 0.01f);
        ASSERT_LE(ahead, stepLength + 0.01f);
    }
    EXPECT_GT(last, 330);
    EXPECT_FLOAT_EQ(d->SpeedLimit, 15);
}

TEST_F(AISceneTest, RouteDriverKeepsItsCarFromThePlayersRig) {
    SceneBuilder scene;
    const int route = scene.route("Line", straight(15), false);
    scene.car("Car", "sportscar", {0, 0.05f, 0}, 0, raceDriver(route));
    ASSERT_NO_FATAL_FAILURE(load(scene, "ai_player_rig.json"));
    run(1);
    auto* d = driverOf<ai::RaceAIControl>("Car");
    // The scene's game controller made this car player 1's and bound a rig to it.
    auto* rigDriver = runtime->scene().findComponent<input::UserInput>();
    ASSERT_NE(rigDriver, nullptr);
    EXPECT_EQ(rigDriver->Car(), car("Car"));
    EXPECT_EQ(car("Car")->CarControl(), static_cast<vehicle::ICarControl*>(d));
    EXPECT_GT(car("Car")->CurrentSpeed(), 1.0f);
}

TEST_F(AISceneTest, BoostZonesSwitchBoostAsTheCarPasses) {
    SceneBuilder scene;
    const int route = scene.route("Line", straight(20), false);
    scene.car("Car", "sportscar", {0, 0.05f, 0}, 0, raceDriver(route));
    scene.boostZone("Boost", {0, 1, 80}, {10, 3, 20}, 1);        // z 70..90
    scene.boostZone("NoBoost", {0, 1, 100}, {10, 3, 20}, 0);     // z 90..110, right after it
    scene.boostZone("Later", {0, 1, 200}, {10, 3, 20}, 1);       // z 190..210
    ASSERT_NO_FATAL_FAILURE(load(scene, "ai_boost.json"));
    auto* d = driverOf<ai::RaceAIControl>("Car");
    vehicle::CarController* c = car("Car");
    bool boostedInFirst = false, boostedOutside = false, boostedInLater = false;
    for (float t = 0; t < 30 && c->transform().position().z < 240; t += 0.02f) {
        run(0.02f);
        const float z = c->transform().position().z;
        const float half = c->Bounds().size().z / 2;
        if (z > 72 + half && z < 88 - half) boostedInFirst = boostedInFirst || d->Boost();
        if ((z > 112 + half && z < 188 - half) || z > 212 + half) boostedOutside = boostedOutside || d->Boost();
        if (z > 192 + half && z < 208 - half) boostedInLater = boostedInLater || d->Boost();
    }
    EXPECT_TRUE(boostedInFirst);
    EXPECT_FALSE(boostedOutside);
    EXPECT_TRUE(boostedInLater);
    EXPECT_FALSE(d->ActiveTrigger);
}

TEST_F(AISceneTest, PursuerWithoutConfigurationAimsByTheDefaults) {
    SceneBuilder scene;
    const int target = 30000;
    scene.add({{"id", target},
               {"name", "Target"},
               {"layer", 9},
               {"position", {0, 0.75, 20}},
               {"components", Json::array({{{"type", "RigidBody"}, {"fields", {{"mass", 1200}, {"isKinematic", true}}}},
                                           {{"type", "BoxCollider"}, {"fields", {{"size", {1.8, 1.4, 4.2}}}}}})}});
    scene.car("Pursuer", "sportscar", {0, 0.05f, 0}, 0,
              {{"type", "PursuitAIControl"}, {"fields", {{"TargetRB", {{"id", target}}}}}});
    ASSERT_NO_FATAL_FAILURE(load(scene, "ai_pursuit_defaults.json"));
    auto* d = driverOf<ai::PursuitAIControl>("Pursuer");
    engine::RigidBody* t = runtime->scene().find("Target")->getComponent<engine::RigidBody>();
    glm::vec3 p(0, 0.75f, 20);
    for (int i = 0; i < 10; ++i) {
        p.z += 20 * 0.02f;
        t->movePosition(p);
        run(0.02f);
    }
    EXPECT_TRUE(log->contains(engine::LogLevel::Error, "[Pursuer] AIConfig not found"));
    EXPECT_TRUE(d->enabled());
    EXPECT_TRUE(d->InPursuit);
    // A target at 20 m/s: the aim point leads it by 5.5 s of its motion, 110 m.
    EXPECT_NEAR(d->TargetPoint.z - t->transform().position().z, 110, 2);
    EXPECT_NEAR(d->TurnPredictionPoint.z - t->transform().position().z, 20 * 11.6f, 4);
    EXPECT_FALSE(d->HandBrake());
}

}  // namespace
}  // namespace ai_test
