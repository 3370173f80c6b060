// The pursuit driver: it waits with the hand brake on until it notices its
// target, close by (also behind a wall) or seen in front along a clear line of
// sight, and then chases it without ever giving up.

#include <gtest/gtest.h>

#include <cmath>

#include "ai/pursuit_ai_control.h"
#include "ai/race_ai_control.h"
#include "ai_fixture.h"
#include "engine/math/math.h"

namespace ai_test {
namespace {

Json pursuer(int targetId) {
    return {{"type", "PursuitAIControl"},
            {"fields", {{"AIConfigAsset", {{"asset", "ai_pursuit"}}}, {"TargetRB", {{"id", targetId}}}}}};
}

// Where the target stands and what else is there; the pursuer starts at the
// origin facing +z (yaw 0) or -z (yaw 180).
struct Sighting {
    const char* name;
    glm::vec3 target;
    float pursuerYaw;
    bool wallBetween;
    bool carBetween;
    bool noticed;     // within the time below
    float within;     // seconds
};

void PrintTo(const Sighting& c, std::ostream* os) { *os << c.name; }

class PursuitNoticing : public AISceneTest, public ::testing::WithParamInterface<Sighting> {};

TEST_P(PursuitNoticing, NoticesTheTargetOnlyWhenItShould) {
    const Sighting& s = GetParam();
    SceneBuilder scene;
    // The target comes first: the scene's player rig binds the first car and takes
    // over drivers that follow no route, which the parked target has none of.
    const int target = scene.car("Target", "hatchback", s.target, 0);
    scene.car("Pursuer", "sportscar", {0, 0.05f, 0}, s.pursuerYaw, pursuer(target));
    const glm::vec3 middle = s.target * 0.5f;
    if (s.wallBetween) scene.wall("Wall", {middle.x, 1.5f, middle.z}, {12, 3, 1});
    if (s.carBetween) scene.car("InTheWay", "hatchback", {middle.x, 0.05f, middle.z}, 90);
    ASSERT_NO_FATAL_FAILURE(load(scene, "ai_pursuit_sighting.json"));
    vehicle::CarController* c = car("Pursuer");
    auto* d = driverOf<ai::PursuitAIControl>("Pursuer");
    ASSERT_NE(d, nullptr);
    const glm::vec3 start = c->transform().position();

    float noticedAt = -1;
    for (float t = 0.02f; t <= s.within + 1e-3f && noticedAt < 0; t += 0.02f) {
        run(0.02f);
        if (d->InPursuit) noticedAt = t;
        else {
            // Waiting: hand brake on, no pedal, no steering, not moving.
            ASSERT_TRUE(d->HandBrake());
            ASSERT_EQ(d->Vertical(), 0);
            ASSERT_EQ(d->Horizontal(), 0);
        }
    }
    EXPECT_EQ(noticedAt > 0, s.noticed) << "noticed at " << noticedAt;
    if (!s.noticed) {
        const glm::vec3 moved = c->transform().position() - start;
        EXPECT_LT(glm::length(glm::vec2(moved.x, moved.z)), 0.2f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PursuitNoticing,
    ::testing::Values(
        // Within VisibilityAreaIgnoreObstacle (30 m): at once, seen or not.
        Sighting{"BehindAWallAt25m", {0, 0.05f, 25}, 0, true, false, true, 0.02f},
        Sighting{"BehindThePursuerAt25m", {0, 0.05f, -25}, 0, false, false, true, 0.02f},
        // Seen in front at the next sight check (the first one runs at the start).
        Sighting{"InTheOpenAt100m", {0, 0.05f, 100}, 0, false, false, true, 0.1f},
        Sighting{"InTheOpenAt100mToTheSide", {60, 0.05f, 80}, 0, false, false, true, 0.1f},
        // Not seen: behind the car, hidden by a wall or by another car, or out of sight range.
        Sighting{"BehindThePursuerAt100m", {0, 0.05f, 100}, 180, false, false, false, 12},
        Sighting{"BehindAWallAt100m", {0, 0.05f, 100}, 0, true, false, false, 12},
        Sighting{"HiddenByAnotherCarAt100m", {0, 0.05f, 100}, 0, false, true, false, 12},
        Sighting{"TooFarAt200m", {0, 0.05f, 200}, 0, false, false, false, 12}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(AISceneTest, PursuitWithoutATargetWaitsWithAMessage) {
    SceneBuilder scene;
    scene.car("Pursuer", "sportscar", {0, 0.05f, 0}, 0,
              {{"type", "PursuitAIControl"}, {"fields", {{"AIConfigAsset", {{"asset", "ai_pursuit"}}}}}});
    ASSERT_NO_FATAL_FAILURE(load(scene, "ai_pursuit_alone.json"));
    auto* d = driverOf<ai::PursuitAIControl>("Pursuer");
    run(3);
    EXPECT_FALSE(d->InPursuit);
    EXPECT_TRUE(d->HandBrake());
    EXPECT_LT(car("Pursuer")->CurrentSpeed(), 0.1f);
    EXPECT_TRUE(log->contains(engine::LogLevel::Error, "[Pursuer] PursuitAIControl.TargetRB is not set"));
}

// A target that drives a circle 40 m across at 10 m/s, whatever touches it (a
// kinematic body the size of a car, on the vehicle layer), is chased and kept
// within 30 m once the pursuer has closed in, and never given up.
class PursuitChase : public AISceneTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PursuitChase, StaysCloseToACirclingTarget) {
    const glm::vec3 centre(0, 0.75f, 60);
    const float radius = 20, speed = 10;
    // Clockwise seen from above, starting at the circle's west point heading +z.
    auto pose = [&](float time, glm::vec3& p, float& yaw) {
        const float a = 3.14159265f - speed / radius * time;
        p = centre + glm::vec3(std::cos(a), 0, std::sin(a)) * radius;
        yaw = 90.0f - a * 180.0f / 3.14159265f + 90.0f;
    };
    SceneBuilder scene;
    const int target = 30000;
    scene.add({{"id", target},
               {"name", "Target"},
               {"layer", 9},
               {"position", {centre.x - radius, centre.y, centre.z}},
               {"components", Json::array({{{"type", "RigidBody"}, {"fields", {{"mass", 1200}, {"isKinematic", true}}}},
                                           {{"type", "BoxCollider"}, {"fields", {{"size", {1.8, 1.4, 4.2}}}}}})}});
    scene.car("Pursuer", GetParam(), {-20, 0.05f, 30}, 0, pursuer(target));
    ASSERT_NO_FATAL_FAILURE(load(scene, "ai_pursuit_chase.json"));
    vehicle::CarController* c = car("Pursuer");
    auto* d = driverOf<ai::PursuitAIControl>("Pursuer");
    engine::RigidBody* t = runtime->scene().find("Target")->getComponent<engine::RigidBody>();

    float time = 0, farthest = 0;
    auto step = [&] {
        time += 0.02f;
        glm::vec3 p;
        float yaw;
        pose(time, p, yaw);
        t->movePosition(p);
        t->moveRotation(engine::eulerToQuat({0, yaw, 0}));
        run(0.02f);
    };
    step();
    EXPECT_TRUE(d->InPursuit);
    while (time < 15) step();  // closing in
    EXPECT_NEAR(glm::length(t->velocity()), speed, 0.5f);
    while (time < 75) {
        step();
        const float gap = glm::distance(c->transform().position(), t->transform().position());
        farthest = std::max(farthest, gap);
        ASSERT_TRUE(d->InPursuit);
    }
    EXPECT_LT(farthest, 30.0f);
    EXPECT_EQ(resets("Pursuer"), 0);
    std::printf("%s farthest %.1f m\n", GetParam(), farthest);
}

INSTANTIATE_TEST_SUITE_P(Cars, PursuitChase, ::testing::Values("sportscar", "hatchback"),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
}  // namespace ai_test
