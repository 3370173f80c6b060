#pragma once
// Contacts of convex hulls with boxes and with each other (engine internal).
//
// Bullet finds the contact of two convex shapes with GJK and clips their faces
// against each other only once they overlap. A shape that ends a step just
// short of another (within the contact distance, not yet inside) gets GJK's
// one closest point, and the solver stops it there: a car whose flat nose
// arrives that way at a flat wall is stopped entirely at one corner of the
// nose and swung round by it. So when the shapes only touch, the faces are
// clipped along GJK's normal as well, and the whole patch where they meet
// pushes back, still ahead of the surface (no overlap, no rebound out of it).

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <LinearMath/btAlignedObjectArray.h>

namespace engine::physics_detail {

class FaceContactAlgorithm : public btConvexConvexAlgorithm {
public:
    using btConvexConvexAlgorithm::btConvexConvexAlgorithm;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override;

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
        btGjkEpaPenetrationDepthSolver penetration;
    };

private:
    btAlignedObjectArray<btVector3> clipIn_, clipOut_;
};

}  // namespace engine::physics_detail
