// A box's faces, copied from an earlier box of the same size, must be exactly
// the faces Bullet finds for it: contacts are clipped against them.

#include <gtest/gtest.h>

#include <cstring>

#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/box_faces.h"

using engine::physics_detail::giveBoxFaces;

namespace {

// Stricter than ==: 0 and -0 count as different. Only x, y and z are compared, as the fourth float
// of a btVector3 is not part of the position. The byte count assumes Bullet built with
// single-precision scalars.
bool sameBits(const btVector3& a, const btVector3& b) { return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(float)) == 0; }

// Order counts as well as content, since faces refer to vertices by index. The size assertions
// come before each loop because they leave this function on a mismatch, which keeps the loops from
// reading past the shorter array.
void expectSameFaces(const btConvexPolyhedron& a, const btConvexPolyhedron& b) {
    ASSERT_EQ(a.m_vertices.size(), b.m_vertices.size());
    for (int i = 0; i < a.m_vertices.size(); ++i) EXPECT_TRUE(sameBits(a.m_vertices[i], b.m_vertices[i])) << "vertex " << i;
    ASSERT_EQ(a.m_faces.size(), b.m_faces.size());
    for (int f = 0; f < a.m_faces.size(); ++f) {
        ASSERT_EQ(a.m_faces[f].m_indices.size(), b.m_faces[f].m_indices.size());
        for (int i = 0; i < a.m_faces[f].m_indices.size(); ++i) EXPECT_EQ(a.m_faces[f].m_indices[i], b.m_faces[f].m_indices[i]);
        EXPECT_EQ(std::memcmp(a.m_faces[f].m_plane, b.m_faces[f].m_plane, sizeof a.m_faces[f].m_plane), 0) << "face " << f;
    }
    ASSERT_EQ(a.m_uniqueEdges.size(), b.m_uniqueEdges.size());
    for (int i = 0; i < a.m_uniqueEdges.size(); ++i) EXPECT_TRUE(sameBits(a.m_uniqueEdges[i], b.m_uniqueEdges[i]));
    EXPECT_TRUE(sameBits(a.m_localCenter, b.m_localCenter));
    EXPECT_TRUE(sameBits(a.m_extents, b.m_extents));
    EXPECT_EQ(a.m_radius, b.m_radius);
    EXPECT_TRUE(sameBits(a.mC, b.mC));
    EXPECT_TRUE(sameBits(a.mE, b.mE));
}

// The reference box gets its faces from Bullet directly, and both boxes take the same steps in the
// same order. The margin must be set before the faces are made: setMargin reworks the box's stored
// dimensions, which can shift the last bits of its corners. A lookup that rounded sizes or left
// out the margin could hand over faces that fail the bit comparison.
TEST(BoxFacesTest, FacesGivenOnceOrCopiedAreThoseBulletFindsForThatBox) {
    struct Size {
        btVector3 half;
        float margin;
    };
    // Sizes that differ by a hair, and one box twice with two margins.
    const Size sizes[] = {{{0.5f, 0.5f, 0.5f}, 0.04f},  {{0.5f, 0.5f, 0.50001f}, 0.04f}, {{2.0f, 0.05f, 7.5f}, 0.01f},
                          {{2.0f, 0.05f, 7.5f}, 0.002f}, {{0.1f, 1.2f, 0.1f}, 0.02f},   {{300.0f, 0.5f, 4.0f}, 0.04f}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.half.x() << " x " << s.half.y() << " x " << s.half.z() << ", margin " << s.margin);
        btBoxShape fresh(s.half);
        fresh.setMargin(s.margin);
        fresh.initializePolyhedralFeatures();
        ASSERT_NE(fresh.getConvexPolyhedron(), nullptr);
        for (int round = 0; round < 2; ++round) {  // found, then copied
            btBoxShape box(s.half);
            box.setMargin(s.margin);
            giveBoxFaces(box);
            ASSERT_NE(box.getConvexPolyhedron(), nullptr);
            expectSameFaces(*box.getConvexPolyhedron(), *fresh.getConvexPolyhedron());
        }
    }
}

}  // namespace
