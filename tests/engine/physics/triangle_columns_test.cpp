// A short ray against a triangle mesh through its columns must report what
// Bullet's own ray test against the mesh reports: the same calls, fractions,
// normals and triangles bit for bit, or leave the ray to Bullet.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/shape_builders.h"
#include "engine/physics/triangle_columns.h"

using namespace engine::physics_detail;

namespace {

// Every report, as the closest so far.
struct Reports : btCollisionWorld::RayResultCallback {
    struct Report {
        float fraction;
        btVector3 normal;
        int part, triangle;
    };
    std::vector<Report> got;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
        got.push_back({r.m_hitFraction, r.m_hitNormalLocal, r.m_localShapeInfo->m_shapePart,
                       r.m_localShapeInfo->m_triangleIndex});
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

bool sameBits(const btVector3& a, const btVector3& b) { return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(float)) == 0; }

// A triangle mesh to cast at, and where its rays go through it (in its own frame).
struct Mesh {
    const char* what;
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> triangles;
    std::vector<btVector3> through;
};

// 16 x 16 cells of 1 m, lifted in turns, with a steep step across the middle
// and a sliver triangle lying over the floor; rays through a lattice that
// includes the vertices and the middles of the edges.
Mesh bumpyFloor() {
    Mesh m{"BumpyFloor", {}, {}, {}};
    constexpr int cells = 16;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            const float lift = ((x * 7 + z * 3) % 5) * 0.04f + (x >= cells / 2 ? 0.6f : 0.0f);
            m.vertices.emplace_back(static_cast<float>(x) - 8.0f, lift, static_cast<float>(z) - 8.0f);
        }
    constexpr auto w = static_cast<std::uint32_t>(cells + 1);
    for (std::uint32_t z = 0; z < cells; ++z)
        for (std::uint32_t x = 0; x < cells; ++x) {
            const std::uint32_t i = z * w + x;
            m.triangles.insert(m.triangles.end(), {i, i + w, i + 1, i + 1, i + w, i + w + 1});
        }
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {{-6.0f, 0.5f, -6.0f}, {6.0f, 0.5f, 5.0f}, {6.0f, 0.5f, 5.02f}});
    m.triangles.insert(m.triangles.end(), {base, base + 2, base + 1});
    for (int i = -34; i <= 34; ++i)
        for (int k = -34; k <= 34; ++k) m.through.emplace_back(0.25f * static_cast<float>(i), 0.3f, 0.25f * static_cast<float>(k));
    return m;
}

// Two stretches of road, each a 40 x 12 m quad of two triangles, meeting end to
// end; rays within a millimetre of their edges, where Bullet's tolerance lets a
// hit through just outside a triangle.
Mesh longStretches() {
    Mesh m{"LongStretches", {}, {}, {}};
    for (float z : {0.0f, 40.0f, 80.0f})
        for (float x : {-6.0f, 6.0f}) m.vertices.emplace_back(x, 0.02f * z, z);
    for (std::uint32_t s = 0; s < 2; ++s) {
        const std::uint32_t i = 2 * s;
        m.triangles.insert(m.triangles.end(), {i, i + 2, i + 1, i + 1, i + 2, i + 3});
    }
    const float offsets[] = {-0.0011f, -0.0006f, -0.0002f, 0.0f, 0.0002f, 0.0006f, 0.0011f};
    for (int step = 0; step <= 40; ++step) {
        const float along = 2.0f * static_cast<float>(step) - 0.5f;
        for (float d : offsets) {
            m.through.emplace_back(-6.0f + d, 0.02f * along + 0.3f, along);            // a long side
            m.through.emplace_back(0.3f * static_cast<float>(step) - 6.0f, 0.02f * 40.0f + 0.3f, 40.0f + d);  // where they meet
            const float t = static_cast<float>(step) / 40.0f;                           // a diagonal
            m.through.emplace_back(6.0f - 12.0f * t + d, 0.02f * 40.0f * t + 0.3f, 40.0f * t);
        }
    }
    return m;
}

class TriangleColumnsTest : public testing::TestWithParam<Mesh (*)()> {};

TEST_P(TriangleColumnsTest, AShortRayGetsWhatBulletsOwnRayTestGives) {
    const Mesh mesh = GetParam()();
    SCOPED_TRACE(mesh.what);
    BuiltShape built = buildTriangleMesh(mesh.vertices, mesh.triangles, glm::vec3(1.0f), mesh.what);
    ASSERT_TRUE(built.shape);
    const TriangleColumns* columns = columnsOf(*built.shape);
    ASSERT_NE(columns, nullptr);
    btCollisionObject object;
    object.setCollisionShape(built.shape.get());
    btTransform placed(btQuaternion(btVector3(0.2f, 1.0f, 0.1f).normalized(), 0.4f), btVector3(3.0f, -1.0f, 2.0f));
    object.setWorldTransform(placed);

    const unsigned int flagSets[] = {btTriangleRaycastCallback::kF_FilterBackfaces, 0u,
                                     btTriangleRaycastCallback::kF_KeepUnflippedNormal};
    int answered = 0, leftToBullet = 0, hits = 0, n = 0;
    // Rays down (and up, from below), each a little tilted.
    for (const btVector3& through : mesh.through)
        for (const float up : {-1.0f, 1.0f})
            for (const unsigned int flags : flagSets) {
                ++n;
                const btVector3 local = through - btVector3(0.0f, up * 1.2f, 0.0f);
                const btVector3 tilt(0.003f * std::sin(static_cast<float>(n)), up * 2.4f, 0.003f * std::cos(static_cast<float>(n)));
                const btVector3 from = placed * local, to = placed * (local + tilt);
                Reports mine, bullets;
                mine.m_flags = bullets.m_flags = flags;
                mine.m_closestHitFraction = bullets.m_closestHitFraction = n % 7 == 0 ? 0.55f : 1.0f;
                btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                                btTransform(btQuaternion::getIdentity(), to), &object,
                                                built.shape.get(), placed, bullets);
                if (!columns->rayTest(from, to, object, mine)) {
                    ++leftToBullet;
                    ASSERT_TRUE(mine.got.empty()) << "nothing reported before leaving it to Bullet";
                    continue;
                }
                ++answered;
                SCOPED_TRACE(testing::Message() << "ray through " << through.x() << ", " << through.z() << " up " << up
                                                << " flags " << flags);
                ASSERT_EQ(mine.got.size(), bullets.got.size());
                for (std::size_t r = 0; r < mine.got.size(); ++r) {
                    EXPECT_EQ(mine.got[r].fraction, bullets.got[r].fraction);
                    EXPECT_TRUE(sameBits(mine.got[r].normal, bullets.got[r].normal));
                    EXPECT_EQ(mine.got[r].part, bullets.got[r].part);
                    EXPECT_EQ(mine.got[r].triangle, bullets.got[r].triangle);
                }
                hits += mine.got.empty() ? 0 : 1;
            }
    EXPECT_GT(answered, 2 * leftToBullet) << "rays on an edge are few";
    EXPECT_GT(hits, answered / 4);
    EXPECT_LT(hits, answered) << "some rays miss (from below, with back faces filtered)";
}

INSTANTIATE_TEST_SUITE_P(Meshes, TriangleColumnsTest, testing::Values(&bumpyFloor, &longStretches),
                         [](const testing::TestParamInfo<Mesh (*)()>& i) { return std::string(i.param().what); });

TEST(TriangleColumnsLongRayTest, IsLeftToBullet) {
    const Mesh mesh = bumpyFloor();
    BuiltShape built = buildTriangleMesh(mesh.vertices, mesh.triangles, glm::vec3(1.0f), mesh.what);
    btCollisionObject object;
    object.setCollisionShape(built.shape.get());
    Reports mine;
    EXPECT_FALSE(columnsOf(*built.shape)->rayTest(btVector3(-7.0f, 0.3f, 0.0f), btVector3(7.0f, 0.3f, 0.5f), object, mine));
    EXPECT_TRUE(mine.got.empty());
}

}  // namespace
