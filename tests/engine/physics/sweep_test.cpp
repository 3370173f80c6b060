// Fast bodies do not go through thin walls: a body that covers more than a
// share of its own size in one step is swept along its motion and stopped where
// it first touches, and the impact is then reported with its approach speed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include <btBulletDynamicsCommon.h>

#include "physics_fixture.h"

using namespace engine;
using physics_testing::ContactProbe;

namespace {

using SweepTest = physics_testing::PhysicsFixture;

struct Shot {
    const char* what;
    float speed;       // m/s along +Z
    float wall;        // wall thickness, m
    float phase;       // where in a step the body meets the wall: 0 .. 1 of one step's motion
    bool hull;         // convex mesh body, else a box collider
};

void PrintTo(const Shot& s, std::ostream* os) { *os << s.what; }

class ThinWall : public SweepTest, public testing::WithParamInterface<Shot> {};

TEST_P(ThinWall, AFastBodyStopsInFrontOfItAndReportsTheImpactSpeed) {
    const Shot s = GetParam();
    world().setGravity(glm::vec3(0.0f));
    const float wallZ = 10.0f;
    staticBox("Wall", {0.0f, 0.0f, wallZ}, {4.0f, 4.0f, s.wall});
    const glm::vec3 size(0.8f, 0.5f, 0.6f);
    const float nearFace = wallZ - s.wall * 0.5f;
    const float startZ = nearFace - size.z * 0.5f - s.speed * dt() * (3.0f + s.phase);
    RigidBody* b = s.hull ? dynamicHull("Shot", {0.0f, 0.0f, startZ}, size, 5.0f)
                          : dynamicBox("Shot", {0.0f, 0.0f, startZ}, size, 5.0f);
    auto* probe = b->object().addComponent<ContactProbe>();
    b->setVelocity({0.0f, 0.0f, s.speed});
    float furthest = startZ;
    for (int i = 0; i < 25; ++i) {
        stepOnce();
        furthest = std::max(furthest, b->transform().position().z);
    }
    // It may go into the wall as far as a step would take it unswept (a quarter
    // of its thinnest side), never so far that the wall pushes it out of the far side.
    const float allowed = b->bulletBody()->getCcdMotionThreshold();
    EXPECT_LT(furthest + size.z * 0.5f, nearFace + allowed + 0.02f) << "the body got through the wall";
    EXPECT_LT(b->transform().position().z + size.z * 0.5f, nearFace + 0.02f) << "pushed back out in front";
    EXPECT_LE(b->velocity().z, 0.5f) << "the wall stopped it";
    ASSERT_FALSE(probe->enters.empty()) << "the impact is reported";
    EXPECT_NEAR(-probe->enters.front().relativeVelocity.z, s.speed, s.speed * 0.02f);
}

INSTANTIATE_TEST_SUITE_P(
    Shots, ThinWall,
    testing::Values(Shot{"Box60ThroughTenCentimetres", 60, 0.1f, 0.0f, false},
                    Shot{"Box60ThroughTenCentimetresMidStep", 60, 0.1f, 0.5f, false},
                    Shot{"Hull60ThroughTenCentimetres", 60, 0.1f, 0.3f, true},
                    Shot{"Hull60ThroughTenCentimetresEarlyInAStep", 60, 0.1f, 0.1f, true},
                    Shot{"Hull25NoDeeperThanAQuarterOfItsThickness", 25, 0.6f, 0.2f, true},
                    Shot{"Box120ThroughTwoCentimetres", 120, 0.02f, 0.4f, false}),
    [](const testing::TestParamInfo<Shot>& i) { return std::string(i.param.what); });

// A square sheet of triangles in the local x-y plane, cut into cells as the
// stretches of a road or a wall are.
MeshPtr triangleSheet(float side, int cells) {
    auto m = std::make_shared<Mesh>();
    const float step = side / static_cast<float>(cells);
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i)
            m->vertices.emplace_back(static_cast<float>(i) * step - side * 0.5f, static_cast<float>(j) * step - side * 0.5f, 0.0f);
    const auto w = static_cast<std::uint32_t>(cells + 1);
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const auto k = static_cast<std::uint32_t>(j) * w + static_cast<std::uint32_t>(i);
            m->triangles.insert(m->triangles.end(), {k, k + 1, k + w, k + 1, k + w + 1, k + w});
        }
    return m;
}

struct SheetShot {
    const char* what;
    glm::vec3 axis;  // the sheet and the shot turned together from +Z about this axis
    float degrees;
    float speed;  // m/s, head on into the sheet
};

void PrintTo(const SheetShot& s, std::ostream* os) { *os << s.what; }

class TriangleSheet : public SweepTest, public testing::WithParamInterface<SheetShot> {};

TEST_P(TriangleSheet, AFastHullDoesNotGoThroughIt) {
    const SheetShot s = GetParam();
    world().setGravity(glm::vec3(0.0f));
    const glm::quat turn = glm::angleAxis(glm::radians(s.degrees), glm::normalize(s.axis));
    const glm::vec3 ahead = turn * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 half(0.4f, 0.25f, 0.3f);
    const float lead = glm::dot(half, glm::abs(ahead));  // the hull's leading face along `ahead`
    const float sheetAt = lead + s.speed * dt() * 3.4f;
    SceneObject* sheet = object("Sheet", ahead * sheetAt);
    sheet->transform().setRotation(turn);
    sheet->addComponent<MeshCollider>()->setSharedMesh(triangleSheet(8.0f, 8));
    RigidBody* b = dynamicHull("Shot", glm::vec3(0.0f), half * 2.0f, 5.0f);
    b->setVelocity(ahead * s.speed);
    float furthest = 0.0f;
    for (int i = 0; i < 20; ++i) {
        stepOnce();
        furthest = std::max(furthest, glm::dot(b->transform().position(), ahead) + lead);
    }
    const float allowed = b->bulletBody()->getCcdMotionThreshold();
    EXPECT_LT(furthest, sheetAt + allowed + 0.02f) << "the hull went through the sheet";
    EXPECT_LT(glm::dot(b->transform().position(), ahead) + lead, sheetAt + 0.02f) << "it ends up in front";
    EXPECT_LE(glm::dot(b->velocity(), ahead), 0.5f) << "the sheet stopped it";
}

INSTANTIATE_TEST_SUITE_P(Shots, TriangleSheet,
                         testing::Values(SheetShot{"WallAhead", {0, 1, 0}, 0.0f, 60.0f},
                                         SheetShot{"WallBehind", {0, 1, 0}, 180.0f, 60.0f},
                                         SheetShot{"CeilingAbove", {1, 0, 0}, -90.0f, 60.0f},
                                         SheetShot{"TiltedFloor", {1, 0.3f, 0}, 80.0f, 60.0f}),
                         [](const testing::TestParamInfo<SheetShot>& i) { return std::string(i.param.what); });

TEST_F(SweepTest, AHullSkimmingFastOverATriangleFloorKeepsItsSpeed) {
    world().setGravity(glm::vec3(0.0f));
    SceneObject* floor = object("Floor", {0.0f, 0.0f, 0.0f});
    floor->transform().setRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0)));
    floor->addComponent<MeshCollider>()->setSharedMesh(triangleSheet(60.0f, 30));
    RigidBody* b = dynamicHull("Skimmer", {-20.0f, 0.3f, 0.0f}, {0.8f, 0.5f, 0.6f}, 5.0f);
    b->setVelocity({40.0f, 0.0f, 0.0f});
    simulate(0.5f);
    EXPECT_NEAR(b->transform().position().x, 0.0f, 0.05f);
    EXPECT_NEAR(b->transform().position().y, 0.3f, 1e-4f);
    EXPECT_NEAR(b->velocity().x, 40.0f, 1e-3f);
}

TEST_F(SweepTest, ABodySlidingFastAlongTheGroundIsNotHeldBack) {
    ground();
    RigidBody* b = dynamicBox("Slider", {0.0f, 0.25f, 0.0f}, glm::vec3(0.5f), 5.0f);
    simulate(0.2f);  // resting on the ground
    b->setVelocity({0.0f, 0.0f, 30.0f});
    simulate(0.2f);
    // Friction (0.6 g) takes at most 1.2 m/s in 0.2 s: 5.9 m; a body held at the
    // ground by its own sweep would not get anywhere.
    EXPECT_GT(b->transform().position().z, 5.5f);
    EXPECT_NEAR(b->transform().position().y, 0.25f, 0.03f);
}

TEST_F(SweepTest, TheSweepThresholdFollowsTheBodysSizeAndItsRebuiltHull) {
    RigidBody* box = dynamicBox("Box", {0.0f, 5.0f, 0.0f}, {2.0f, 0.4f, 1.0f}, 5.0f);
    RigidBody* hull = dynamicHull("Hull", {5.0f, 5.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 5.0f);
    stepOnce();
    ASSERT_NE(box->bulletBody(), nullptr);
    ASSERT_NE(hull->bulletBody(), nullptr);
    EXPECT_NEAR(box->bulletBody()->getCcdMotionThreshold(), 0.1f, 0.005f) << "a quarter of its thinnest side";
    EXPECT_NEAR(hull->bulletBody()->getCcdMotionThreshold(), 0.25f, 0.01f);
    // A crushed hull (its mesh assigned again) is a thinner body: it sweeps sooner.
    hull->object().getComponent<MeshCollider>()->setSharedMesh(boxMesh({1.0f, 0.2f, 1.0f}));
    stepOnce();
    EXPECT_NEAR(hull->bulletBody()->getCcdMotionThreshold(), 0.05f, 0.01f);
    box->object().getComponent<BoxCollider>()->setSize({2.0f, 2.0f, 2.0f});
    stepOnce();
    EXPECT_NEAR(box->bulletBody()->getCcdMotionThreshold(), 0.5f, 0.01f);
}

}  // namespace
