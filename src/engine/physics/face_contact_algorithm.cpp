/*
 * Adds a patch of contact points to Bullet's own result when two polyhedral shapes are near each
 * other but do not overlap. The base algorithm runs first and fills the manifold; its closest
 * point then supplies the normal and the gap for one face-clipping pass, which reports into the
 * same result. The nested factory places each instance in memory taken from the dispatcher.
 */
#include "engine/physics/face_contact_algorithm.h"

#include <new>

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btPolyhedralConvexShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletCollision/NarrowPhaseCollision/btPolyhedralContactClipping.h>

namespace engine::physics_detail {

namespace {
// Null means either a shape that is not polyhedral or one whose face data was not built, so
// callers must test for it. The isPolyhedral check is what makes the downcast valid.
const btConvexPolyhedron* facesOf(const btCollisionShape* shape) {
    if (!shape->isPolyhedral()) return nullptr;
    return static_cast<const btPolyhedralConvexShape*>(shape)->getConvexPolyhedron();
}
}  // namespace

void FaceContactAlgorithm::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                            const btDispatcherInfo& info, btManifoldResult* result) {
    btConvexConvexAlgorithm::processCollision(body0, body1, info, result);
    const btConvexPolyhedron* faces0 = facesOf(body0->getCollisionShape());
    const btConvexPolyhedron* faces1 = facesOf(body1->getCollisionShape());
    btPersistentManifold* manifold = result->getPersistentManifold();
    // Without a contact from the base call there is no normal to clip along.
    if (!faces0 || !faces1 || !manifold || manifold->getNumContacts() == 0) return;
    // GJK's point is the closest one; once the shapes overlap Bullet has
    // clipped the faces itself.
    int closest = 0;
    for (int i = 1; i < manifold->getNumContacts(); ++i)
        if (manifold->getContactPoint(i).getDistance() < manifold->getContactPoint(closest).getDistance()) closest = i;
    const btManifoldPoint& point = manifold->getContactPoint(closest);
    if (point.getDistance() < 0.0f) return;
    // The manifold's normal points from its second body to its first; clipping
    // wants it from body1 to body0 of this call.
    const bool sameOrder = manifold->getBody0() == body0->getCollisionObject();
    const btVector3 normal = sameOrder ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
    // With a gap of 0.01 and a threshold of 0.02, clipping gets the range -0.01 to 0.02: points
    // farther apart than 0.02 are dropped. Normal and range are copied out beforehand, because
    // clipping adds points to the manifold that point refers into.
    const btScalar threshold = manifold->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold;
    clipIn_.resize(0);
    btPolyhedralContactClipping::clipHullAgainstHull(normal, *faces0, *faces1, body0->getWorldTransform(),
                                                     body1->getWorldTransform(), point.getDistance() - threshold,
                                                     threshold, clipIn_, clipOut_, *result);
}

// The algorithm keeps the address of penetration, so this factory must outlive what it creates.
btCollisionAlgorithm* FaceContactAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
    void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(FaceContactAlgorithm));
    // No perturbation, as Bullet's defaults: the faces give the points.
    return new (memory) FaceContactAlgorithm(info.m_manifold, info, body0, body1, &penetration, 0, 3);
}

}  // namespace engine::physics_detail
