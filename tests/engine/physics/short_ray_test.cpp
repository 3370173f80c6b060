// The wheels' short rays look only at the static colliders in the grid columns
// they cross and at the moving objects near them; they must find exactly what
// the world's own ray walk finds, collider, point and normal bit for bit.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/mesh/mesh.h"
#include "engine/physics/moving_boxes.h"
#include "engine/physics/physics_queries.h"
#include "engine/physics/stepping_world.h"
#include "engine/physics/terrain_collider.h"
#include "physics_fixture.h"

using namespace engine;
using namespace engine::physics_detail;

namespace {

class ShortRayTest : public physics_testing::PhysicsFixture {
protected:
    // A floor of triangles, 12 x 12 m, its cells' corners lifted in turns.
    static MeshPtr bumpyFloor() {
        auto m = std::make_shared<Mesh>();
        constexpr int cells = 12;
        for (int z = 0; z <= cells; ++z)
            for (int x = 0; x <= cells; ++x)
                m->vertices.emplace_back(static_cast<float>(x) - 6.0f, ((x + z) % 3) * 0.05f, static_cast<float>(z) - 6.0f);
        for (int z = 0; z < cells; ++z)
            for (int x = 0; x < cells; ++x) {
                const auto i = static_cast<std::uint32_t>(z * (cells + 1) + x);
                constexpr auto w = static_cast<std::uint32_t>(cells + 1);
                m->triangles.insert(m->triangles.end(), {i, i + w, i + 1, i + 1, i + w, i + w + 1});
            }
        return m;
    }
};

bool sameBits(const glm::vec3& a, const glm::vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(ShortRayTest, FindsWhatTheWorldsRayWalkFinds) {
    // Ground of every kind: terrain, a 3 km slab, boxes (turned and not), a mesh
    // floor, a sphere; a trigger; bodies awake, asleep and kinematic; layers.
    TerrainData data;
    data.size = {200.0f, 4.0f, 200.0f};
    data.heightmapResolution = 9;
    data.heights.assign(81, 0.0f);
    for (std::size_t i = 0; i < data.heights.size(); ++i) data.heights[i] = 0.05f * static_cast<float>(i % 7);
    object("Terrain", {-100.0f, -0.6f, -100.0f})->addComponent<TerrainCollider>()->setTerrainData(data);
    staticBox("Road", {0.0f, -0.5f, 0.0f}, {3000.0f, 1.0f, 8.0f});
    for (int i = 0; i < 60; ++i) {
        SceneObject* b = staticBox("Kerb", {-30.0f + 1.0f * static_cast<float>(i), 0.05f + 0.01f * static_cast<float>(i % 5), 3.5f},
                                   {0.9f + 0.02f * static_cast<float>(i % 4), 0.3f, 1.0f});
        if (i % 3 == 0) b->transform().setRotation(glm::angleAxis(0.3f * static_cast<float>(i % 7), glm::vec3(0, 1, 0)));
        if (i % 10 == 0) b->setLayer(8);
    }
    object("Floor", {10.0f, 0.1f, -10.0f})->addComponent<MeshCollider>()->setSharedMesh(bumpyFloor());
    object("Rock", {-8.0f, 0.0f, -6.0f})->addComponent<SphereCollider>()->setRadius(1.2f);
    SceneObject* fog = staticBox("Fog", {4.0f, 0.5f, 0.0f}, {3.0f, 2.0f, 3.0f});
    fog->getComponent<BoxCollider>()->setTrigger(true);
    RigidBody* car = dynamicHull("Car", {0.0f, 0.6f, -1.5f}, {1.8f, 0.5f, 4.0f}, 1200.0f);
    RigidBody* parked = dynamicBox("Parked", {-6.0f, 0.5f, 1.5f}, {1.8f, 1.0f, 4.0f}, 1000.0f);
    RigidBody* lift = dynamicBox("Lift", {6.0f, 0.3f, -2.0f}, {2.0f, 0.2f, 2.0f}, 1.0f);
    lift->setKinematic(true);
    dynamicSphere("Ball", {2.0f, 0.4f, 2.0f}, 0.4f, 5.0f);
    simulate(3.0f);  // the parked box falls asleep; the rest settles
    ASSERT_FALSE(parked->bulletBody()->isActive());
    car->setVelocity({0.5f, 0.0f, 0.0f});  // awake again, and moved by a step
    stepOnce();
    RaycastHit probe;
    world().raycast({0.0f, 50.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, probe);  // brings the world's boxes up to date

    SteppingWorld& bullet = world().bulletWorld();
    MovingBoxes moving;
    moving.build(bullet.movable());
    const btCollisionObject* self = car->bulletBody();
    int hits = 0, cases = 0;
    for (float x = -34.0f; x <= 18.0f; x += 0.37f)
        for (float z = -14.0f; z <= 6.0f; z += 0.41f)
            for (const std::uint32_t mask : {0xffffffffu, 1u})
                for (const btCollisionObject* exclude : {static_cast<const btCollisionObject*>(nullptr), self}) {
                    const glm::vec3 from{x, 0.6f, z};
                    const glm::vec3 down = glm::normalize(glm::vec3(0.05f * std::sin(x), -1.0f, 0.05f * std::cos(z)));
                    const float length = 0.6f + 0.3f * std::fabs(std::sin(x * z));
                    RaycastHit a, b;
                    const bool walked = castRay(bullet, from, down, length, mask, exclude, a);
                    const bool near = castShortRay(bullet, moving, from, down, length, mask, exclude, b);
                    ++cases;
                    SCOPED_TRACE(testing::Message() << "from " << x << ", " << z << " mask " << mask);
                    ASSERT_EQ(walked, near);
                    if (!walked) continue;
                    ++hits;
                    ASSERT_EQ(a.collider, b.collider);
                    ASSERT_EQ(a.rigidbody, b.rigidbody);
                    ASSERT_TRUE(sameBits(a.point, b.point));
                    ASSERT_TRUE(sameBits(a.normal, b.normal));
                    ASSERT_EQ(a.distance, b.distance);
                }
    EXPECT_GT(hits, cases / 2) << "most rays reach some ground";
    EXPECT_LT(hits, cases) << "and some end in the air";
}

}  // namespace
