// Four race drivers, two of each car, on a closed oval of about 1 km with two
// tight corners, open or lined with barriers: every car completes three laps
// without being reset, and cars of the same kind lap within 10 % of each other.

#include <gtest/gtest.h>

#include <cmath>

#include "ai/race_ai_control.h"
#include "ai_fixture.h"

namespace ai_test {
namespace {

struct Entry {
    const char* name;
    const char* prefab;
    float startZ;
};

// Barriers (obstacle layer) `gap` metres outside the route line all the way
// round an oval of two `straight` m straights and half circles of `radius`.
void addBarriers(SceneBuilder& scene, float straight, float radius, float gap) {
    const float pi = 3.14159265f;
    scene.wall("BarrierWest", {-gap, 0.5f, straight / 2}, {1, 1, straight});
    scene.wall("BarrierEast", {2 * radius + gap, 0.5f, straight / 2}, {1, 1, straight});
    const int pieces = 24;
    const float r = radius + gap, piece = pi * r / pieces + 0.5f;
    for (int i = 0; i < pieces; ++i) {
        const float a = pi * (static_cast<float>(i) + 0.5f) / pieces;
        // North end around (radius, straight), south end around (radius, 0).
        const glm::vec3 north = glm::vec3(radius, 0.5f, straight) + glm::vec3(-std::cos(a), 0, std::sin(a)) * r;
        const glm::vec3 south = glm::vec3(radius, 0.5f, 0) + glm::vec3(-std::cos(a), 0, -std::sin(a)) * r;
        // Each piece lies along the curve: its length (z) along the tangent there.
        const float along = a * 180 / pi;
        scene.wall("BarrierNorth", north, {1, 1, piece}, along);
        scene.wall("BarrierSouth", south, {1, 1, piece}, -along);
    }
}

class RaceLaps : public AISceneTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RaceLaps, FourCarsCompleteThreeLapsWithoutAReset) {
    SceneBuilder scene;
    const int route = scene.route("RacingLine", oval(350, 50, 10, 45, 17, 70, 3), true);
    // Lined with barriers, as a circuit is: the longer rays see them in every corner.
    if (GetParam()) addBarriers(scene, 350, 50, 7);
    const std::vector<Entry> entries = {
        {"Sports1", "sportscar", 200}, {"Sports2", "sportscar", 160}, {"Hatch1", "hatchback", 110}, {"Hatch2", "hatchback", 70}};
    for (const Entry& e : entries) scene.car(e.name, e.prefab, {0, 0.05f, e.startZ}, 0, raceDriver(route));
    ASSERT_NO_FATAL_FAILURE(load(scene, "ai_race_laps.json"));

    struct Progress {
        ai::RaceAIControl* driver;
        float start = 0;
        std::vector<float> laps;  // game time at the end of each lap
    };
    std::vector<Progress> cars;
    run(0.02f);  // drivers take their place on the route before the first frame
    for (const Entry& e : entries) {
        auto* d = driverOf<ai::RaceAIControl>(e.name);
        ASSERT_NE(d, nullptr) << e.name;
        ASSERT_TRUE(d->enabled()) << e.name;
        cars.push_back({d, d->ProgressDistance(), {}});
    }
    int barrierHits = 0;  // contacts with static objects
    std::vector<engine::Subscription> contacts;
    for (const Entry& e : entries)
        contacts.push_back(car(e.name)->CollisionAction.subscribe(
            [&](vehicle::VehicleController*, const engine::Collision& c) { barrierHits += c.rigidbody ? 0 : 1; }));
    const float length = cars.front().driver->AIPath->Length();
    ASSERT_GT(length, 900);
    ASSERT_LT(length, 1100);

    float t = 0.02f;
    auto allDone = [&] {
        for (const Progress& p : cars)
            if (p.laps.size() < 3) return false;
        return true;
    };
    while (!allDone() && t < 240) {
        run(0.02f);
        t += 0.02f;
        for (Progress& p : cars)
            if (p.laps.size() < 3 && p.driver->ProgressDistance() - p.start >= length * static_cast<float>(p.laps.size() + 1))
                p.laps.push_back(t);
    }
    for (std::size_t i = 0; i < cars.size(); ++i) {
        EXPECT_EQ(cars[i].laps.size(), 3u) << entries[i].name << " at " << cars[i].driver->ProgressDistance();
        EXPECT_EQ(resets(entries[i].name), 0) << entries[i].name;
        // Progress counts along the route only while the car is on it.
        const glm::vec3 offRoute = car(entries[i].name)->transform().position() - cars[i].driver->ProgressPoint().Position;
        EXPECT_LT(glm::length(glm::vec2(offRoute.x, offRoute.z)), 8.0f) << entries[i].name;
    }
    EXPECT_EQ(barrierHits, 0) << "a car touched a barrier";
    ASSERT_TRUE(allDone());
    auto meanLap = [&](std::size_t i) { return cars[i].laps[2] / 3.0f; };
    for (std::size_t i = 0; i < cars.size(); ++i) std::printf("%s mean lap %.2f s\n", entries[i].name, meanLap(i));
    EXPECT_LT(std::fabs(meanLap(0) - meanLap(1)) / std::min(meanLap(0), meanLap(1)), 0.10f);
    EXPECT_LT(std::fabs(meanLap(2) - meanLap(3)) / std::min(meanLap(2), meanLap(3)), 0.10f);
}

INSTANTIATE_TEST_SUITE_P(Track, RaceLaps, ::testing::Bool(),
                         [](const auto& p) { return std::string(p.param ? "LinedWithBarriers" : "Open"); });

}  // namespace
}  // namespace ai_test
