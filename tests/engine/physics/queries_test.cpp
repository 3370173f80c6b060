// Ray casts, sphere casts and overlaps; mesh and terrain colliders answering
// them, also after their mesh or data changed.

#include <gtest/gtest.h>

#include "engine/physics/mesh_collider.h"
#include "engine/physics/terrain_collider.h"
#include "physics_fixture.h"

using namespace engine;

namespace {

// Asks the world for ray hits, sphere casts and overlaps, and compares the collider, distance,
// point and normal with values worked out from the geometry. No test here runs a step, so answers
// have to reflect what was just added, resized, disabled or reassigned. Mesh colliders are the
// exception to look out for: writing to a mesh's vertices changes nothing until the mesh is
// assigned to the collider again. The terrain and large-box tests apply the same kind of checks to
// a height field and to short rays.
class QueriesTest : public physics_testing::PhysicsFixture {};

TEST_F(QueriesTest, RaycastHonoursLengthMaskAndTriggers) {
    SceneObject* floor = ground();                                          // layer 0, top at 0
    SceneObject* crate = staticBox("Crate", {0.0f, 1.0f, 0.0f}, glm::vec3(1.0f));  // top at 1.5
    crate->setLayer(8);
    SceneObject* fog = staticBox("Fog", {0.0f, 3.0f, 0.0f}, glm::vec3(2.0f));      // bottom at 2, top at 4
    fog->getComponent<BoxCollider>()->setTrigger(true);
    RigidBody* ball = dynamicSphere("Ball", {5.0f, 1.0f, 0.0f}, 0.5f, 1.0f);
    world().setGravity(glm::vec3(0.0f));

    struct Case {
        const char* name;
        glm::vec3 origin, direction;
        float length;
        LayerMask mask;
        const SceneObject* expected;  // null: no hit
        float distance;
    };
    const glm::vec3 down{0.0f, -1.0f, 0.0f};
    // From y = 10 the crate's top at 1.5 is 8.5 m away; the fog's top at 4 would answer at 6 if
    // triggers counted. A length of 8 ends at y = 2, short of the crate, while 8.51 reaches 0.01 m
    // past its surface. Sideways, the ball at x = 5 with radius 0.5 is met at 4.5.
    const Case cases[] = {
        {"closest first, through the trigger", {0, 10, 0}, down, 100.0f, LayerMask::everything(), crate, 8.5f},
        {"masked crate is passed", {0, 10, 0}, down, 100.0f, LayerMask::of(0), floor, 10.0f},
        {"too short", {0, 10, 0}, down, 8.0f, LayerMask::everything(), nullptr, 0.0f},
        {"just long enough", {0, 10, 0}, down, 8.51f, LayerMask::everything(), crate, 8.5f},
        {"mask without any layer", {0, 10, 0}, down, 100.0f, LayerMask(0), nullptr, 0.0f},
        {"dynamic body, sideways", {0, 1, 0.0f}, {1, 0, 0}, 20.0f, LayerMask::of(0), &ball->object(), 4.5f},
        {"unnormalised direction", {0, 10, 0}, {0, -5, 0}, 100.0f, LayerMask::everything(), crate, 8.5f},
        {"starting inside a box misses it", {0, 1, 0}, down, 100.0f, LayerMask::everything(), floor, 1.0f},
        {"zero direction", {0, 10, 0}, {0, 0, 0}, 100.0f, LayerMask::everything(), nullptr, 0.0f},
        {"NaN origin", {NAN, 10, 0}, down, 100.0f, LayerMask::everything(), nullptr, 0.0f},
        {"negative length", {0, 10, 0}, down, -1.0f, LayerMask::everything(), nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool found = world().raycast(c.origin, c.direction, hit, c.length, c.mask);
        EXPECT_EQ(found, c.expected != nullptr);
        if (!found || !c.expected) continue;
        EXPECT_EQ(&hit.collider->object(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 0.02f);
        // Distance is in metres and not in multiples of the direction passed in: for (0, -5, 0) it
        // must be 8.5, not 1.7. The direction is therefore normalised before the point is rebuilt
        // from it.
        EXPECT_NEAR(glm::distance(hit.point, c.origin + glm::normalize(c.direction) * hit.distance), 0.0f, 1e-3f);
        // The rays strike flat tops head-on, or the ball at the height of its centre, so the
        // surface normal points straight back along the ray.
        EXPECT_NEAR(glm::dot(hit.normal, glm::normalize(c.direction)), -1.0f, 1e-3f);
        // Static colliders have no body, so this must be null for them and not left over from
        // something else.
        EXPECT_EQ(hit.rigidbody, c.expected == &ball->object() ? ball : nullptr);
    }
}

TEST_F(QueriesTest, DisabledColliderIsNotHitUntilEnabledAgain) {
    ground();
    SceneObject* crate = staticBox("Crate", {0.0f, 1.0f, 0.0f}, glm::vec3(1.0f));
    auto* box = crate->getComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, box);
    box->setEnabled(false);
    ASSERT_TRUE(world().raycast({0, 10, 0}, {0, -1, 0}, hit));
    // The ray must still hit something, namely the ground, so this separates a skipped collider
    // from a failed query.
    EXPECT_NE(hit.collider, box);
    box->setEnabled(true);
    box->setSize(glm::vec3(3.0f));  // resized while enabled: answered at once
    ASSERT_TRUE(world().raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, box);
    // A 3 m box centred at y = 1 has its top at 2.5, which is 10 - 7.5. The old size would answer
    // 8.5.
    EXPECT_NEAR(hit.distance, 7.5f, 0.02f);
}

TEST_F(QueriesTest, RaycastSkipsChildOfABodyOnAMaskedLayer) {
    world().setGravity(glm::vec3(0.0f));
    SceneObject* car = object("Car", {0.0f, 0.0f, 0.0f});
    car->addComponent<BoxCollider>()->setSize({2.0f, 1.0f, 2.0f});
    car->addComponent<RigidBody>();
    SceneObject* roof = object("Roof", {0.0f, 1.0f, 0.0f}, car);
    roof->addComponent<BoxCollider>()->setSize({2.0f, 0.2f, 2.0f});
    // The roof belongs to the car's body but has a layer of its own, so the mask has to be tested
    // per collider and not once per body.
    roof->setLayer(8);
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(&hit.collider->object(), roof);
    ASSERT_TRUE(world().raycast({0, 10, 0}, {0, -1, 0}, hit, 100.0f, LayerMask::of(0)));
    EXPECT_EQ(&hit.collider->object(), car);
    // With the roof filtered out the ray goes on to the car's box, whose top is at 0.5.
    EXPECT_NEAR(hit.distance, 9.5f, 0.02f);
}

TEST_F(QueriesTest, SphereCastAndOverlapFindObstacles) {
    ground();
    SceneObject* post = staticBox("Post", {0.0f, 1.0f, 10.0f}, glm::vec3(1.0f));
    post->setLayer(8);
    RaycastHit hit;
    ASSERT_TRUE(world().sphereCast({0.6f, 1.0f, 0.0f}, 0.5f, {0, 0, 1}, hit, 50.0f, LayerMask::of(8)));
    EXPECT_EQ(&hit.collider->object(), post) << "a ray at x = 0.6 would miss the 1 m post; the sphere does not";
    // The distance is how far the sphere's centre travels. The post's edge at x = 0.5 is 0.1 off
    // the path, so contact comes at 9.5 - sqrt(0.25 - 0.01), about 9.01.
    EXPECT_NEAR(hit.distance, 9.0f, 0.5f);
    EXPECT_FALSE(world().sphereCast({0.6f, 1.0f, 0.0f}, 0.5f, {0, 0, 1}, hit, 5.0f, LayerMask::of(8)));
    // The path runs through the middle of the post, so only the zero radius can make this fail:
    // such a cast finds nothing and does not turn into a ray.
    EXPECT_FALSE(world().sphereCast({0.0f, 1.0f, 0.0f}, 0.0f, {0, 0, 1}, hit, 50.0f));

    const auto near = world().overlapSphere({0.0f, 1.0f, 9.0f}, 1.0f);
    // The sphere's lowest point is at y = 0, exactly on the ground's top, so touching counts as
    // overlapping.
    ASSERT_EQ(near.size(), 2u) << "post and ground";
    EXPECT_EQ(world().overlapSphere({0.0f, 1.0f, 9.0f}, 1.0f, LayerMask::of(8)).size(), 1u);
    EXPECT_TRUE(world().overlapSphere({0.0f, 5.0f, 0.0f}, 1.0f).empty());
}

// Builds a flat square of one-metre cells centred on the Y axis, with cells + 1 vertices along
// each side stored row by row in z. Eight cells give 81 vertices from -4 to 4 and 128 triangles.
MeshPtr grid(float height, int cells) {
    auto m = std::make_shared<Mesh>();
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            m->vertices.emplace_back(static_cast<float>(x) - cells * 0.5f, height, static_cast<float>(z) - cells * 0.5f);
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // For 8 cells a row is 9 vertices long, so the cell at x = 2, z = 1 starts at vertex
            // 11 and yields the triangles (11, 20, 12) and (12, 20, 21).
            const auto i = static_cast<std::uint32_t>(z * (cells + 1) + x);
            const auto w = static_cast<std::uint32_t>(cells + 1);
            // Counter-clockwise seen from above (+Y), so the front faces up.
            m->triangles.insert(m->triangles.end(), {i, i + w, i + 1, i + 1, i + w, i + w + 1});
        }
    return m;
}

TEST_F(QueriesTest, MeshColliderAnswersAtTheNewSurfaceAfterItsMeshChanged) {
    struct Case {
        const char* name;
        bool convex;
        float tolerance;
    };
    for (const Case& c : {Case{"triangles", false, 1e-3f}, Case{"convex hull", true, 0.01f}}) {
        SCOPED_TRACE(c.name);
        SceneObject* o = object(c.name, {0.0f, 0.0f, 0.0f});
        auto* collider = o->addComponent<MeshCollider>();
        collider->setConvex(c.convex);
        MeshPtr mesh = c.convex ? makeBoxMesh(glm::vec3(2.0f)) : grid(0.0f, 8);
        collider->setSharedMesh(mesh);
        RaycastHit hit;
        const float top = c.convex ? 1.0f : 0.0f;
        // The point (0.2, 0.3) lies inside one triangle of the grid, off its edges and diagonals,
        // so the answer does not hinge on how a shared edge is handled.
        ASSERT_TRUE(world().raycast({0.2f, 10.0f, 0.3f}, {0, -1, 0}, hit));
        EXPECT_NEAR(hit.point.y, top, c.tolerance);
        // Deformation writes the vertices, then assigns the mesh again.
        for (glm::vec3& v : mesh->vertices) v.y += 1.5f;
        // Marks the mesh as changed without touching the collider, which has to keep answering
        // from the shape it built earlier.
        mesh->markChanged();
        ASSERT_TRUE(world().raycast({0.2f, 10.0f, 0.3f}, {0, -1, 0}, hit));
        EXPECT_NEAR(hit.point.y, top, c.tolerance) << "not rebuilt until assigned again";
        // Passing through null drops the old shape, so the assignment after it has to build a new
        // one from the moved vertices.
        collider->setSharedMesh(nullptr);
        collider->setSharedMesh(mesh);
        ASSERT_TRUE(world().raycast({0.2f, 10.0f, 0.3f}, {0, -1, 0}, hit));
        EXPECT_NEAR(hit.point.y, top + 1.5f, c.tolerance);
        if (!c.convex) {
            // The ray now comes from below and meets the back of the raised surface, which does
            // not count as a hit.
            EXPECT_FALSE(world().raycast({0.2f, -5.0f, 0.3f}, {0, 1, 0}, hit)) << "triangles are one-sided";
        }
        // The next case casts the same ray at the same place, so this collider must be gone by
        // then.
        scene.destroy(*o);
        scene.processDestroyed();
    }
}

TEST_F(QueriesTest, ConvexHullOfADenseMeshKeepsItsExtent) {
    auto sphere = std::make_shared<Mesh>();
    // 5,000 points on a 1 m sphere.
    for (int i = 0; i < 5000; ++i) {
        // Heights step evenly from 0.9998 down to -0.9998, so 1 - y * y stays positive, and r puts
        // each point exactly 1 m from the centre.
        const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / 5000.0f;
        const float r = std::sqrt(1.0f - y * y), phi = 2.39996323f * static_cast<float>(i);
        sphere->vertices.emplace_back(r * std::cos(phi), y, r * std::sin(phi));
    }
    SceneObject* o = object("Blob", {0.0f, 0.0f, 0.0f});
    auto* collider = o->addComponent<MeshCollider>();
    collider->setConvex(true);
    collider->setSharedMesh(sphere);
    for (const glm::vec3 dir : {glm::vec3(0, -1, 0), glm::vec3(1, 0, 0), glm::normalize(glm::vec3(1, 1, 1))}) {
        RaycastHit hit;
        ASSERT_TRUE(world().raycast(-dir * 5.0f, dir, hit));
        // Each ray starts 5 m from the centre and meets the 1 m sphere after 4. A hull through
        // points on a sphere lies slightly inside it, which the tolerance allows for.
        EXPECT_NEAR(hit.distance, 4.0f, 0.12f) << "direction " << dir.x << "," << dir.y << "," << dir.z;
    }

    // A dent on the +X side: the rebuilt hull follows the vertices it was made
    // from, so it gives way where the mesh did and keeps its shape elsewhere.
    for (glm::vec3& v : sphere->vertices)
        if (v.x > 0.5f) v.x = 0.5f + (v.x - 0.5f) * 0.2f;
    // The same pointer is assigned again, with no null in between, and this alone must rebuild the
    // hull. A vertex at x = 1 has moved to 0.5 + 0.5 * 0.2 = 0.6, so the ray from x = 5 now
    // travels 4.4 m.
    collider->setSharedMesh(sphere);
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({5.0f, 0.0f, 0.0f}, {-1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 5.0f - 0.6f, 0.12f);
    ASSERT_TRUE(world().raycast({-5.0f, 0.0f, 0.0f}, {1, 0, 0}, hit));
    // The far side was not dented, so its distance must be the same as before.
    EXPECT_NEAR(hit.distance, 4.0f, 0.12f);

    // Another mesh is a new choice: a sphere of 2 m made of other points.
    auto bigger = std::make_shared<Mesh>();
    for (int i = 0; i < 3000; ++i) {
        const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / 3000.0f;
        const float r = std::sqrt(1.0f - y * y), phi = 2.39996323f * static_cast<float>(i);
        bigger->vertices.emplace_back(2.0f * r * std::cos(phi), 2.0f * y, 2.0f * r * std::sin(phi));
    }
    collider->setSharedMesh(bigger);
    for (const glm::vec3 dir : {glm::vec3(-1, 0, 0), glm::normalize(glm::vec3(-1, -1, 1))}) {
        ASSERT_TRUE(world().raycast(-dir * 5.0f, dir, hit));
        // The radius is now 2, so the hit comes at 5 - 2 = 3. The tolerance doubles along with the
        // size.
        EXPECT_NEAR(hit.distance, 3.0f, 0.24f) << "direction " << dir.x << "," << dir.y << "," << dir.z;
    }
}

TEST_F(QueriesTest, TerrainHeightFieldAnswersRaysAndKeepsItsData) {
    TerrainData data;
    data.size = {40.0f, 8.0f, 40.0f};
    // Five samples across 40 m make four cells of 10 m. The heights are fractions of size.y, so
    // the 1.0 written below stands for 8 m.
    data.heightmapResolution = 5;
    data.heights.assign(25, 0.0f);
    data.heights[2 * 5 + 2] = 1.0f;  // a peak of 8 m in the middle
    data.alphamapResolution = 2;
    data.alphamapLayers = 2;
    // Two layer weights per cell, cells row by row: the 0.4 sits at index (1 * 2 + 0) * 2 + 0 = 4,
    // which is cell x = 0, y = 1, layer 0.
    data.alphamaps = {1, 0, 0, 1, 0.4f, 0.6f, 0, 1};
    // The terrain extends from its corner, not around its centre; placing it at -20 puts the
    // middle sample, the peak, at the world origin.
    SceneObject* o = object("Terrain", {-20.0f, 0.0f, -20.0f});
    auto* terrain = o->addComponent<TerrainCollider>();
    terrain->setTerrainData(data);
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({0.0f, 50.0f, 0.0f}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 8.0f, 0.01f);
    ASSERT_TRUE(world().raycast({-15.0f, 50.0f, -15.0f}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 0.01f);
    ASSERT_TRUE(world().raycast({5.0f, 50.0f, 0.0f}, {0, -1, 0}, hit));
    // World x = 5, z = 0 is (25, 20) on the terrain. That is halfway between the 8 m sample at 20
    // and the zero sample at 30, so both the ray and heightAt must give 4 m.
    EXPECT_NEAR(hit.point.y, terrain->terrainData().heightAt(25.0f, 20.0f), 0.01f);
    EXPECT_NEAR(hit.point.y, 4.0f, 0.01f);
    EXPECT_GT(hit.normal.y, 0.5f);
    EXPECT_FLOAT_EQ(terrain->terrainData().textureWeight(0, 1, 0), 0.4f);
    EXPECT_FLOAT_EQ(terrain->terrainData().textureWeight(5, 1, 0), 0.0f) << "outside the map";
    EXPECT_EQ(terrain->terrainData().alphamapCellSize(), glm::vec2(20.0f, 20.0f));
    EXPECT_FALSE(world().raycast({0.0f, -10.0f, 0.0f}, {0, 1, 0}, hit)) << "terrains are hit from above only";

    TerrainData broken;
    broken.heightmapResolution = 7;  // but no heights
    terrain->setTerrainData(broken);
    // The same ray hit the peak earlier, so a miss shows that unusable data also removes the
    // previous height field. A resolution of 7 would need 49 heights and there are none.
    EXPECT_FALSE(world().raycast({0.0f, 50.0f, 0.0f}, {0, -1, 0}, hit));
}

}  // namespace

namespace {

TEST_F(QueriesTest, ShortRaysFindAVeryLargeGroundBoxEveryTime) {
    // A 3 km road slab: short wheel-length rays onto it must never miss.
    staticBox("Road", {0.0f, -0.5f, 1500.0f}, {24.0f, 1.0f, 3000.0f});
    int misses = 0;
    for (int i = 0; i < 400; ++i) {
        // The starts sweep x from -11 to about 10.9 and z from 0 to 997.5, all over the slab, at
        // heights from 0.2 to 0.499. Even the highest ray reaches 0.061 m below the surface with
        // its 0.56 m, so a miss cannot be blamed on its length.
        const glm::vec3 from{-11.0f + 0.055f * static_cast<float>(i), 0.2f + 0.001f * static_cast<float>(i % 300),
                             2.5f * static_cast<float>(i)};
        RaycastHit hit;
        if (!world().raycast(from, {0.0f, -1.0f, 0.0f}, hit, 0.56f)) {
            // Misses are counted and checked once at the end, so a failure reports how many of the
            // 400 rays went through.
            ++misses;
            continue;
        }
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
    }
    EXPECT_EQ(misses, 0);
}

}  // namespace
