// Every scene is a closed world: ground under every point inside its edge, a
// wall all along the edge, and a kill height well below the ground. Rays are cast
// as a car would meet the world: down onto the ground, and outward at bumper and
// bonnet height at the edge. Moving bodies (cars, cones, the trailer) are looked
// past: only what stays put counts as ground or wall.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/resources.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "support/scene_test.h"
#include "vehicle/ground_detection.h"
#include "vehicle/ground_entity.h"
#include "vehicle/world_limits.h"

namespace {

// The rectangle inside each scene's edge walls (x0, z0) to (x1, z1).
struct WorldArea {
    const char* scene;
    float x0, z0, x1, z1;
};

const WorldArea kAreas[] = {
    {"proving_ground", -250, -100, 375, 5100},
    {"crash_test", -39, -40, 51, 220},
    {"car_showroom", -30, -30, 30, 30},
    {"menulevel", -30, -30, 30, 30},
    {"render_demo", -200, -200, 200, 200},
    {"render_split_demo", -150, -150, 150, 150},
    {"mp1", -1100, -900, 1100, 900},
    {"MobileScene", -90, -90, 90, 90},
};

constexpr float kGrid = 2.0f;          // m between samples, under a car's width
constexpr float kLowestGround = -1.5f;  // nothing in these scenes is meant to be driven lower
constexpr int kWallLayer = 8;           // the obstacle layer

std::string PrintArea(const ::testing::TestParamInfo<WorldArea>& info) { return info.param.scene; }
void PrintTo(const WorldArea& a, std::ostream* os) { *os << a.scene; }

class ClosedWorld : public testing_support::SceneTest, public ::testing::WithParamInterface<WorldArea> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(loadScene(GetParam().scene)); }

    engine::PhysicsWorld& world() { return runtime->scene().system<engine::PhysicsWorld>(); }

    // The first static collider along the ray within `range`, looking past moving bodies.
    bool staticHit(glm::vec3 from, const glm::vec3& direction, float range, engine::RaycastHit& hit) {
        for (int pass = 0; pass < 8 && range > 0; ++pass) {
            if (!world().raycast(from, direction, hit, range)) return false;
            if (!hit.rigidbody) return true;
            const float past = hit.distance + 0.01f;
            from += direction * past;
            range -= past;
        }
        return false;
    }
    // Height of the static ground under (x, z), or nothing; `surface` tells whether
    // a wheel there finds the ground's configuration.
    bool groundAt(float x, float z, float& y, bool* surface = nullptr) {
        engine::RaycastHit hit;
        if (!staticHit({x, 100.0f, z}, {0, -1, 0}, 200.0f, hit) || hit.point.y < kLowestGround) return false;
        y = hit.point.y;
        if (surface) {
            const engine::SceneObject& o = hit.collider->object();
            *surface = o.layer() == kWallLayer || o.getComponent<vehicle::IGroundEntity>();  // wall tops are no road
        }
        return true;
    }
};

TEST_P(ClosedWorld, GroundUnderEveryPointInsideTheEdge) {
    const WorldArea a = GetParam();
    // Where the scene has driving (ground surfaces), all of its ground has one.
    const bool surfaces = vehicle::GroundDetection::Instance() != nullptr;
    std::size_t samples = 0, holes = 0, bare = 0;
    std::ostringstream first, firstBare;
    for (float x = a.x0 + kGrid / 2; x < a.x1; x += kGrid) {
        for (float z = a.z0 + kGrid / 2; z < a.z1; z += kGrid) {
            ++samples;
            float y = 0;
            bool surface = false;
            if (!groundAt(x, z, y, &surface)) {
                if (++holes <= 5) first << " (" << x << ", " << z << ")";
            } else if (surfaces && !surface && ++bare <= 5) {
                firstBare << " (" << x << ", " << z << ")";
            }
        }
    }
    EXPECT_GT(samples, 100u);
    EXPECT_EQ(holes, 0u) << holes << " of " << samples << " points have no ground, e.g." << first.str();
    EXPECT_EQ(bare, 0u) << bare << " points have ground without a ground entity, e.g." << firstBare.str();
}

TEST_P(ClosedWorld, EdgeIsWalledAllRound) {
    const WorldArea a = GetParam();
    struct Side {
        glm::vec3 from, to, outward;
    };
    const Side sides[] = {
        {{a.x0 + 1, 0, a.z0}, {a.x0 + 1, 0, a.z1}, {-1, 0, 0}},
        {{a.x1 - 1, 0, a.z0}, {a.x1 - 1, 0, a.z1}, {1, 0, 0}},
        {{a.x0, 0, a.z0 + 1}, {a.x1, 0, a.z0 + 1}, {0, 0, -1}},
        {{a.x0, 0, a.z1 - 1}, {a.x1, 0, a.z1 - 1}, {0, 0, 1}},
    };
    std::size_t samples = 0, gaps = 0;
    std::ostringstream first;
    for (const Side& s : sides) {
        const float length = glm::length(s.to - s.from);
        const glm::vec3 along = (s.to - s.from) / length;
        for (float d = kGrid / 2; d < length; d += kGrid) {
            const glm::vec3 p = s.from + along * d;
            float ground = 0;
            if (!groundAt(p.x, p.z, ground)) ground = 0;  // a hole there is the other test's finding
            for (float height : {0.3f, 0.9f}) {  // bumper, bonnet
                ++samples;
                engine::RaycastHit hit;
                if (staticHit({p.x, ground + height, p.z}, s.outward, 4.0f, hit)) continue;
                if (++gaps <= 5) first << " (" << p.x << ", " << ground + height << ", " << p.z << ")";
            }
        }
    }
    EXPECT_EQ(gaps, 0u) << gaps << " of " << samples << " rays leave the world, e.g." << first.str();
}

TEST_P(ClosedWorld, KillHeightLiesWellBelowTheGround) {
    const WorldArea a = GetParam();
    run(0.02f);  // the scene's objects are created and registered
    float lowest = 1e9f;
    for (float x = a.x0 + 5; x < a.x1; x += 10)
        for (float z = a.z0 + 5; z < a.z1; z += 10)
            if (float y = 0; groundAt(x, z, y)) lowest = std::min(lowest, y);
    ASSERT_LT(lowest, 1e9f);
    EXPECT_LT(vehicle::WorldLimits::CurrentKillHeight(), lowest - 10.0f);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ClosedWorld, ::testing::ValuesIn(kAreas), PrintArea);

// The circuits are closed by walls along both sides of the road, not by a
// rectangle: circuit_scene_test.cpp walks their corridor from wall to wall.
const char* const kCheckedAlongTheirRoad[] = {"circuit", "circuit_short"};

TEST(ClosedWorlds, EverySceneOfTheBuildListIsChecked) {
    for (const std::string& scene : engine::resources().buildScenes()) {
        const bool area = std::any_of(std::begin(kAreas), std::end(kAreas), [&](const WorldArea& a) { return scene == a.scene; });
        const bool road = std::any_of(std::begin(kCheckedAlongTheirRoad), std::end(kCheckedAlongTheirRoad),
                                      [&](const char* s) { return scene == s; });
        EXPECT_TRUE(area || road) << scene << " is not checked";
    }
}

}  // namespace
