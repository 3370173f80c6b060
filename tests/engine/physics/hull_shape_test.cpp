// The convex hull a mesh collider builds: a mesh that is its own mirror image
// gets a hull that is too, whatever the density of its faces, so a flat face
// meets a flat wall on both sides at once.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/mesh/mesh.h"
#include "engine/physics/shape_builders.h"

using namespace engine;

namespace {

// A wedge-nosed block whose nose is a row of points equally far forward, the
// first of them off the centre line, with enough points inside to make the
// builder choose among them.
MeshPtr wedgeNose() {
    auto m = std::make_shared<Mesh>();
    for (float x : {-0.3f, 0.3f, 0.0f, -0.6f, 0.6f}) m->vertices.emplace_back(x, 0.0f, 1.0f);
    for (float x : {-1.0f, 1.0f})
        for (float y : {-0.5f, 0.5f})
            for (float z : {-1.0f, 0.2f}) m->vertices.emplace_back(x, y, z);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 5; ++k)
                m->vertices.emplace_back(-0.4f + 0.2f * i, -0.2f + 0.2f * j, -0.8f + 0.2f * k);
    return m;
}

// For every point of the hull, its image in the mirror (flip) is a point too.
void expectMirrored(const btConvexHullShape& hull, const glm::vec3& flip, const std::string& what) {
    const btVector3* points = const_cast<btConvexHullShape&>(hull).getUnscaledPoints();
    for (int i = 0; i < hull.getNumPoints(); ++i) {
        const btVector3 image = points[i] * btVector3(flip.x, flip.y, flip.z);
        bool found = false;
        for (int j = 0; j < hull.getNumPoints() && !found; ++j) found = (points[j] - image).length() < 1e-4f;
        EXPECT_TRUE(found) << what << ": point " << points[i].x() << ", " << points[i].y() << ", " << points[i].z()
                           << " has no mirror image";
    }
}

const btConvexHullShape* hullOf(const physics_detail::BuiltShape& built) {
    return dynamic_cast<const btConvexHullShape*>(built.shape.get());
}

TEST(HullShape, AFlatNoseKeepsBothSides) {
    const MeshPtr mesh = wedgeNose();
    ASSERT_GT(mesh->vertices.size(), 64u) << "the builder must have to choose";
    const auto built = physics_detail::buildConvexHull(mesh->vertices, glm::vec3(1.0f), 64, "wedge");
    ASSERT_NE(hullOf(built), nullptr);
    expectMirrored(*hullOf(built), {-1, 1, 1}, "wedge, left-right");
}

TEST(HullShape, GridBoxesStayMirrorSymmetricInEveryAxis) {
    for (int divisions : {3, 8}) {
        const auto built =
            physics_detail::buildConvexHull(makeBoxMesh({2.0f, 1.0f, 4.0f}, divisions)->vertices, glm::vec3(1.0f), 64, "grid");
        ASSERT_NE(hullOf(built), nullptr) << divisions;
        const std::string what = std::to_string(divisions) + " divisions";
        expectMirrored(*hullOf(built), {-1, 1, 1}, what + ", left-right");
        expectMirrored(*hullOf(built), {1, -1, 1}, what + ", up-down");
        expectMirrored(*hullOf(built), {1, 1, -1}, what + ", front-back");
    }
}

TEST(HullShape, PointSetsOfOneSizeEachGetTheirOwnHull) {
    // The same number of points, in another order and place: the second hull
    // must reach its own extremes, not the first one's points by number.
    const std::vector<glm::vec3> first = wedgeNose()->vertices;
    std::vector<glm::vec3> second(first.rbegin(), first.rend());
    for (glm::vec3& p : second) p = p * glm::vec3(1.5f, 0.7f, 1.2f) + glm::vec3(3.0f, 0.0f, -1.0f);
    for (const std::vector<glm::vec3>* points : {&first, static_cast<const std::vector<glm::vec3>*>(&second), &first}) {
        const auto built = physics_detail::buildConvexHull(*points, glm::vec3(1.0f), 64, "wedge");
        ASSERT_NE(hullOf(built), nullptr);
        glm::vec3 lo = points->front(), hi = lo;
        for (const glm::vec3& p : *points) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        // Its box, margin and all, is the points' box to within a few centimetres
        // at the corners (the points are pulled in by the margin towards the centre).
        btVector3 hullLo, hullHi;
        hullOf(built)->getAabb(btTransform::getIdentity(), hullLo, hullHi);
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(hullLo[a], lo[a], 0.03f) << (points == &first ? "first" : "second") << ", axis " << a;
            EXPECT_NEAR(hullHi[a], hi[a], 0.03f) << (points == &first ? "first" : "second") << ", axis " << a;
        }
    }
}

}  // namespace
