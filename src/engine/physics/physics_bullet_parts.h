#pragma once
// The Bullet objects behind one PhysicsWorld (engine internal).

#include <btBulletDynamicsCommon.h>

#include "engine/physics/face_contact_algorithm.h"
#include "engine/physics/physics_records.h"
#include "engine/physics/stepping_world.h"

namespace engine::physics_detail {

// Rejects pairs that can never matter: static with static, kinematic with static or
// kinematic (unless a trigger is involved), a body with its own triggers, and layers
// that the collision matrix keeps apart (their group and mask bits).
struct OverlapFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Per-child layer test inside compounds: shapes carry their layer in the user
// index and that layer's matrix row in the second user index.
bool childShapesCollide(const btCollisionShape* a, const btCollisionShape* b);

struct BulletParts {
    BulletParts();
    btDefaultCollisionConfiguration config;
    FaceContactAlgorithm::CreateFunc faceContacts;  // outlives the dispatcher that uses it
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    SteppingWorld world{&dispatcher, &broadphase, &solver, &config};
    OverlapFilter filter;
};

}  // namespace engine::physics_detail
