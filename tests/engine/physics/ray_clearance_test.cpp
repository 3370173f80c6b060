// A ray judged clear of a shape must be one Bullet's own ray test finds no hit
// for; and most rays that pass by a shape at a few centimetres are judged clear,
// so that Bullet's costly test is seldom needed for them.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/box_faces.h"
#include "engine/physics/ray_clearance.h"
#include "engine/physics/shape_builders.h"

using namespace engine::physics_detail;

namespace {

// The compound stores plain pointers to its children, so whoever holds a target must also hold its
// parts; copying a target shares the same shapes instead of duplicating them.
struct Target {
    std::string what;
    std::shared_ptr<btCollisionShape> shape;
    std::vector<std::shared_ptr<btCollisionShape>> parts;  // kept alive for a compound
};

// The points lie on an ellipsoid with half axes 0.9, 0.5 and 2.1 m, so the hull has many small
// faces and a different reach along each axis.
std::shared_ptr<btCollisionShape> hull() {
    std::vector<glm::vec3> points;
    for (int i = 0; i < 200; ++i) {
        const float a = 0.7f * static_cast<float>(i), b = 1.3f * static_cast<float>(i);
        points.emplace_back(0.9f * std::cos(a) * std::cos(b), 0.5f * std::sin(b), 2.1f * std::sin(a) * std::cos(b));
    }
    BuiltShape built = buildConvexHull(points, glm::vec3(1.0f), 64, "hull");
    return std::shared_ptr<btCollisionShape>(std::move(built.shape));
}

std::shared_ptr<btCollisionShape> box() {
    auto b = std::make_shared<btBoxShape>(btVector3(0.4f, 0.3f, 0.8f));
    // Bullet's box keeps its outer size when the margin changes: it stays 0.8 x 0.6 x 1.6 m, with
    // the margin taken from the inside.
    b->setMargin(0.03f);
    giveBoxFaces(*b);
    return b;
}

std::vector<Target> targets() {
    std::vector<Target> out;
    out.push_back({"Hull", hull(), {}});
    out.push_back({"Box", box(), {}});
    out.push_back({"Sphere", std::make_shared<btSphereShape>(0.6f), {}});
    auto compound = std::make_shared<btCompoundShape>();
    Target car{"HullAndBoxInACompound", compound, {hull(), box()}};
    compound->addChildShape(btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(0.2f, 0.1f, 0.0f)), car.parts[0].get());
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0.0f, 0.7f, -1.2f)), car.parts[1].get());
    out.push_back(car);
    return out;
}

TEST(RayClearanceTest, ARayJudgedClearIsOneBulletFindsNoHitFor) {
    for (const Target& t : targets()) {
        SCOPED_TRACE(t.what);
        // Turned and away from the origin, so a judgement that ignored the pose, or applied it the
        // wrong way round, would disagree with Bullet.
        const btTransform placed(btQuaternion(btVector3(0.3f, 1.0f, -0.2f).normalized(), 0.9f), btVector3(4.0f, 1.0f, -3.0f));
        btCollisionObject object;
        object.setCollisionShape(t.shape.get());
        object.setWorldTransform(placed);
        int clear = 0, missed = 0, n = 0;
        // Rays in many directions, passing the shape's centre at 0 to 3 m.
        for (int i = 0; i < 40; ++i)
            for (int j = 0; j < 24; ++j) {
                ++n;
                const float a = 0.37f * static_cast<float>(i), b = 0.61f * static_cast<float>(i + j);
                const btVector3 dir(std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b));
                // The side vector is square to the ray, so the line's nearest distance to the
                // placed origin is exactly the offset used below: j = 8 passes at 1 m, j = 0 goes
                // through it.
                btVector3 side = dir.cross(btVector3(0.3f, 1.0f, 0.5f)).normalized();
                side = side.rotate(dir, 0.5f * static_cast<float>(j));
                const btVector3 past = placed.getOrigin() + side * (0.125f * static_cast<float>(j));
                // Every third ray ends 5 m past its nearest point instead of 30 m.
                const btVector3 from = past - dir * 30.0f, to = past + dir * (n % 3 == 0 ? 5.0f : 30.0f);
                btCollisionWorld::ClosestRayResultCallback bullet(from, to);
                bullet.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
                // Tests this one object directly, without a world or broadphase, so the answer
                // comes from the shape alone.
                btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                                btTransform(btQuaternion::getIdentity(), to), &object, t.shape.get(), placed, bullet);
                const bool judgedClear = rayPassesClear(*t.shape, placed, from, to);
                if (judgedClear) {
                    ++clear;
                    // The check goes one way only: a ray that misses may still be judged not
                    // clear, which merely costs a Bullet test.
                    EXPECT_FALSE(bullet.hasHit()) << "ray " << i << ", " << j << " hits at " << bullet.m_closestHitFraction;
                }
                missed += bullet.hasHit() ? 0 : 1;
            }
        EXPECT_GT(missed, n / 4) << "the rays pass by as well as through";
        // Multiplying first matters in whole numbers: 601 misses give 1803 / 4 = 450, while 3 / 4
        // on its own would be 0.
        EXPECT_GT(clear, missed * 3 / 4) << "most of the rays that miss are judged clear";
    }
}

TEST(RayClearanceTest, ATriangleMeshIsNotJudged) {
    const std::vector<glm::vec3> corners{{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}};
    const std::vector<std::uint32_t> one{0, 1, 2};
    BuiltShape built = buildTriangleMesh(corners, one, glm::vec3(1.0f), "sheet");
    ASSERT_TRUE(built.shape);
    // The ray runs 5 m above the sheet and plainly misses it, yet the answer is false: false means
    // "not known to be clear", not "hit".
    EXPECT_FALSE(rayPassesClear(*built.shape, btTransform::getIdentity(), btVector3(5, 5, 5), btVector3(6, 5, 5)));
}

}  // namespace
