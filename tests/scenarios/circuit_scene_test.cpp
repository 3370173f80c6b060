// The generated circuits as a driver meets them: a closed road of the promised
// length, ground under every point between the walls, a wall on both sides all
// the way round, the racing line on the road, and the grid behind the start line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/race_route.h"
#include "engine/core/layer_mask.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/race_track_ground.h"
#include "support/scene_test.h"
#include "vehicle/ground_entity.h"

namespace {

// The fixture loads one circuit per parameter, takes the racing line, the start line and the
// waypoints under DriftLine from it, then removes the cars, and the tests only read that state.
// Rays do the measuring: downward ones look past the obstacle layer, so a wall is not taken for
// ground, while sideways ones see nothing but that layer, so they measure the distance to the
// wall. That distance then bounds the walk outward from the racing line. Waypoint loops wrap from
// the last point to the first, which makes the closing stretch of road count like the others.
constexpr int kObstacleLayer = 8;

struct CircuitCase {
    const char* scene;
    double minLength, maxLength;  // of the road's centre, metres
};

class CircuitScene : public testing_support::SceneTest, public ::testing::WithParamInterface<CircuitCase> {
protected:
    // A failed assertion inside loadScene only leaves loadScene itself, so the wrapper is what
    // stops the set-up before it touches a scene that did not load.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(loadScene(GetParam().scene));
        std::string error;
        ASSERT_TRUE(app::findRacingRoute(runtime->scene(), route, error)) << error;
        ASSERT_TRUE(app::findStartLine(runtime->scene(), gate, error)) << error;
        drift = runtime->scene().find("DriftLine");
        ASSERT_NE(drift, nullptr);
        // The scene's parked cars would stand in for ground under the rays.
        for (auto* car : runtime->scene().findComponents<vehicle::CarController>()) runtime->scene().destroy(car->object());
        // The removals are carried out here, before a test casts its first ray.
        runtime->scene().processDestroyed();
    }
    engine::PhysicsWorld& world() { return runtime->scene().system<engine::PhysicsWorld>(); }
    static std::vector<glm::vec3> childPositions(engine::SceneObject& o) {
        std::vector<glm::vec3> out;
        for (engine::Transform* c : o.transform().children()) out.push_back(c->position());
        return out;
    }
    static double closedLength(const std::vector<glm::vec3>& p) {
        double sum = 0;
        // The modulo adds the stretch from the last point back to the first: four corners of a 10
        // m square give 40, not 30.
        for (std::size_t i = 0; i < p.size(); ++i) sum += glm::length(p[(i + 1) % p.size()] - p[i]);
        return sum;
    }
    // The ground a wheel ray from above `p` finds, or null; its height in `y`.
    engine::Collider* groundUnder(const glm::vec3& p, float& y) {
        engine::RaycastHit hit;
        const engine::LayerMask mask(~(engine::LayerMask::of(kObstacleLayer).value | engine::LayerMask::of(9).value));
        // The ray starts 3 m above p and is 8 m long, so it finds ground from 3 m above p to 5 m
        // below it. On a miss y keeps the caller's value.
        if (!world().raycast(p + glm::vec3(0, 3, 0), {0, -1, 0}, hit, 8.0f, mask)) return nullptr;
        y = hit.point.y;
        return hit.collider;
    }

    // Whether the ground at `p` is the road itself (not a kerb or a run-off,
    // asphalt or not): the surface its collider's track ground names there.
    static bool onTheRoad(engine::Collider& ground, const glm::vec3& p) {
        // A collider whose object has no track ground counts as off the road.
        const auto* track = ground.object().getComponent<game::RaceTrackGround>();
        return track && track->SurfaceAt(p) == game::RaceTrackGround::Surface::Road;
    }

    app::RacingRoute route;
    app::LapGate gate;
    engine::SceneObject* drift = nullptr;
};

TEST_P(CircuitScene, RoadIsClosedAndOfItsLength) {
    std::vector<glm::vec3> centre = childPositions(*drift);
    ASSERT_GT(centre.size(), 50u);
    const double length = closedLength(centre);
    EXPECT_GE(length, GetParam().minLength);
    EXPECT_LE(length, GetParam().maxLength);
    EXPECT_TRUE(route.looped);
    // The total length alone would not show a single long jump between two neighbours, so each
    // line's widest step is checked as well.
    for (const std::vector<glm::vec3>* line : {&centre, &route.waypoints}) {
        float widest = 0;
        for (std::size_t i = 0; i < line->size(); ++i)
            widest = std::max(widest, glm::length((*line)[(i + 1) % line->size()] - (*line)[i]));
        EXPECT_LT(widest, 10.0f) << "a gap between waypoints, including from the last back to the first";
    }
}

TEST_P(CircuitScene, GroundUnderEveryPointBetweenTheWallsAllRound) {
    const auto& w = route.waypoints;
    int checked = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const glm::vec3 a = w[i], b = w[(i + 1) % w.size()];
        glm::vec3 along = b - a;
        // The slope is taken out before normalizing, so the sideways rays run level even on the
        // drop. Neighbouring waypoints must differ in x or z, or there is no direction to
        // normalize.
        along.y = 0;
        along = glm::normalize(along);
        // A quarter turn in the ground plane: driving along +Z (0, 0, 1) gives right = (1, 0, 0),
        // so side +1 is the driver's right.
        const glm::vec3 right(along.z, 0, -along.x);
        for (float f : {0.0f, 0.5f}) {  // every waypoint and halfway to the next
            const glm::vec3 p = a + (b - a) * f;
            for (float side : {-1.0f, 1.0f}) {
                // The wall: a ray across the track at bumper height meets it.
                engine::RaycastHit wall;
                ASSERT_TRUE(world().raycast(p + glm::vec3(0, 0.5f, 0), right * side, wall, 80.0f,
                                            engine::LayerMask::of(kObstacleLayer)))
                    << "no wall within 80 m to the " << (side > 0 ? "right" : "left") << " of waypoint " << i;
                // Out from the racing line the surfaces come in their order:
                // road, then that side's kerb (where it has one), then its run-off.
                using Surface = game::RaceTrackGround::Surface;
                const Surface kerb = side < 0 ? Surface::KerbLeft : Surface::KerbRight;
                const Surface runOff = side < 0 ? Surface::RunOffLeft : Surface::RunOffRight;
                // Surfaces are numbered from the inside out, and whatever does not belong to this
                // side gets 3. Walking left, KerbRight is 3 and fails the test.
                auto rank = [&](Surface s) { return s == Surface::Road ? 0 : s == kerb ? 1 : s == runOff ? 2 : 3; };
                int reached = 0;
                // The walk stops 0.3 m short of the wall's face. With a wall at 10 m it samples 0,
                // 0.5 and so on up to 9.5, which is 20 points.
                for (float d = 0; d < wall.distance - 0.3f; d += 0.5f) {
                    const glm::vec3 q = p + right * side * d;
                    float y = 0;
                    engine::Collider* ground = groundUnder(q, y);
                    ASSERT_NE(ground, nullptr) << "nothing under " << q.x << ", " << q.z;
                    EXPECT_NE(ground->object().name(), "Landscape") << "a hole in the track at " << q.x << ", " << q.z;
                    auto* surface = ground->object().getComponent<vehicle::IGroundEntity>();
                    ASSERT_NE(surface, nullptr) << ground->object().name() << " has no ground surface";
                    EXPECT_NE(surface->GetGroundConfig(q), nullptr) << ground->object().name() << " names no ground at "
                                                                    << q.x << ", " << q.z;
                    // Ground is expected 5 cm below the waypoint's height, give or take half a
                    // metre: for a waypoint at 1.0 it may lie between 0.45 and 1.45.
                    EXPECT_NEAR(y, p.y - 0.05f, 0.5f) << "a step in the track at " << q.x << ", " << q.z;
                    if (const auto* track = ground->object().getComponent<game::RaceTrackGround>()) {
                        const int r = rank(track->SurfaceAt(q));
                        ASSERT_LT(r, 3) << "a surface of the other side at " << q.x << ", " << q.z;
                        // The rank may stay or rise but not fall: 0, 0, 1, 2 passes, and so does
                        // 0, 2 where there is no kerb, but 0, 2, 1 fails.
                        ASSERT_GE(r, reached) << "back to an inner surface at " << q.x << ", " << q.z;
                        reached = r;
                    }
                    ++checked;
                }
                EXPECT_EQ(reached, 2) << "no run-off before the wall to the " << (side > 0 ? "right" : "left") << " of waypoint " << i;
            }
        }
    }
    // Guards against passing on a route so short that the loops hardly ran.
    EXPECT_GT(checked, 20000);
}

TEST_P(CircuitScene, RacingLineRunsOnTheRoad) {
    for (std::size_t i = 0; i < route.waypoints.size(); ++i) {
        float y = 0;
        engine::Collider* ground = groundUnder(route.waypoints[i], y);
        ASSERT_NE(ground, nullptr) << i;
        EXPECT_TRUE(onTheRoad(*ground, route.waypoints[i])) << "waypoint " << i << " is off the road, on " << ground->object().name();
    }
}

TEST_P(CircuitScene, GridOfTenOrMoreSlotsBehindTheStartLineFacingIt) {
    const auto grid = runtime->scene().findAllWithTag("Respawn");
    ASSERT_GE(grid.size(), 10u);
    float previous = 0;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const glm::vec3 p = grid[i]->transform().position();
        // Signed distance along the driving direction, negative before the line. Slots at -8, -16
        // and -24 pass; two side by side at -8 fail, since each must lie strictly further back
        // than the one before.
        const float behind = glm::dot(p - gate.origin, gate.forward);
        EXPECT_LT(behind, -5.0f) << "slot " << i;
        if (i > 0) {
            EXPECT_LT(behind, previous) << "slot " << i << " is not behind slot " << i - 1;
        }
        previous = behind;
        // A dot product of 0.99 allows about 8 degrees between the slot's heading and the line's.
        EXPECT_GT(glm::dot(grid[i]->transform().forward(), gate.forward), 0.99f) << "slot " << i;
        EXPECT_LT(std::fabs(glm::dot(p - gate.origin, gate.right)), gate.halfWidth);
        float y = 0;
        engine::Collider* ground = groundUnder(p, y);
        ASSERT_NE(ground, nullptr);
        EXPECT_TRUE(onTheRoad(*ground, p)) << "slot " << i;
    }
}

// The scene name becomes the test's suffix, so it may hold only letters, digits and underscores,
// and must be unique in this list.
INSTANTIATE_TEST_SUITE_P(Circuits, CircuitScene,
                         ::testing::Values(CircuitCase{"circuit", 2500, 4000}, CircuitCase{"circuit_short", 1000, 1500}),
                         [](const ::testing::TestParamInfo<CircuitCase>& p) { return std::string(p.param.scene); });

}  // namespace
