// A race driver that comes up behind a slower car on a straight follows it
// while the route leaves no room beside it, then passes it inside the route's
// overtaking widths once there are some, without touching it, and returns to
// the route line once it is clear.

#include <gtest/gtest.h>

#include <cmath>

#include "ai/race_ai_control.h"
#include "ai_fixture.h"

namespace ai_test {
namespace {

// Straight ahead along +z; no room beside the line before `narrowUntil`, `width` to each side after it.
std::vector<Waypoint> straightLine(float length, float limit, float width, float narrowUntil) {
    std::vector<Waypoint> points;
    for (float z = -20; z <= length; z += 20) {
        const float w = z < narrowUntil ? 0.0f : width;
        points.push_back({{0, 0, z}, w, w, limit});
    }
    return points;
}

class RaceOvertake : public AISceneTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RaceOvertake, FollowsThenPassesWithoutContact) {
    const char* prefab = GetParam();
    SceneBuilder scene;
    const float width = 4;
    const float narrowUntil = 200;
    const int fastLine = scene.route("FastLine", straightLine(1500, 24, width, narrowUntil), false);
    const int slowLine = scene.route("SlowLine", straightLine(1500, 11, width, narrowUntil), false);
    scene.car("Fast", prefab, {0, 0.05f, 0}, 0, raceDriver(fastLine));
    scene.car("Slow", prefab, {0, 0.05f, 45}, 0, raceDriver(slowLine));
    ASSERT_NO_FATAL_FAILURE(load(scene, "ai_race_overtake.json"));

    vehicle::CarController* fast = car("Fast");
    vehicle::CarController* slow = car("Slow");
    auto* fastDriver = driverOf<ai::RaceAIControl>("Fast");
    int contacts = 0;
    auto contact = fast->CollisionAction.subscribe([&](vehicle::VehicleController*, const engine::Collision& c) {
        if (c.rigidbody == slow->RB()) ++contacts;
    });

    float followed = 0;       // seconds spent close behind at about the slow car's speed
    float widest = 0;         // largest distance from the route line while passing
    float passedAt = -1;
    for (float t = 0; t < 90 && passedAt < 0; t += 0.02f) {
        run(0.02f);
        const glm::vec3 f = fast->transform().position(), s = slow->transform().position();
        if (f.z < narrowUntil - 20 && s.z - f.z < 20 && fastDriver->AheadRB.get() == slow->RB() &&
            std::fabs(fast->CurrentSpeed() - slow->CurrentSpeed()) < 0.15f * slow->CurrentSpeed())
            followed += 0.02f;
        // The widths are read at the aim point, some 10 to 20 m ahead of the car.
        if (f.z < narrowUntil - 40) {
            ASSERT_LT(std::fabs(f.x), 0.5f) << "left the line where there is no room, at " << t;
        }
        widest = std::max(widest, std::fabs(f.x));
        if (f.z > s.z + 10) passedAt = t;
    }
    ASSERT_GT(passedAt, 0) << "never passed; fast at " << fast->transform().position().z << ", slow at "
                           << slow->transform().position().z;
    EXPECT_GT(followed, 2.0f);
    EXPECT_EQ(contacts, 0);
    EXPECT_LE(widest, width + 0.5f);
    EXPECT_GT(widest, 1.5f);  // it went round, not through
    // Clear of the slow car, it comes back to the route line.
    run(12);
    EXPECT_LT(std::fabs(fast->transform().position().x), 1.0f);
    EXPECT_EQ(resets("Fast") + resets("Slow"), 0);
    std::printf("%s followed %.1f s, passed at %.1f s, widest %.2f m\n", prefab, followed, passedAt, widest);
}

INSTANTIATE_TEST_SUITE_P(Cars, RaceOvertake, ::testing::Values("sportscar", "hatchback"),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
}  // namespace ai_test
