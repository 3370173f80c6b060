// The fixed step of the physics world: before, during and after Bullet's step.

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_bullet_parts.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_solver.h"

namespace engine {

using namespace physics_detail;

namespace {
// Drag values from data may be anything: only finite, positive ones damp.
float dragOf(float d) { return std::isfinite(d) && d > 0.0f ? d : 0.0f; }
}  // namespace

// Runs one fixed step in an order that matters: pending changes and forces go in first, then
// wheels and joints act on the prepared bodies, then Bullet moves everything. Transforms are
// written back before contacts and joint breaks are dispatched, so those see the new poses.
void PhysicsWorld::step(float dt) {
    if (!std::isfinite(dt) || dt <= 0.0f) {
        log::warning(str("[Physics] step of ", dt, " s skipped"));
        return;
    }
    if (stepping_) return;  // a report callback asked for a step: not inside one
    lastDt_ = dt;
    rememberPosesBeforeStep();
    sync();
    preStep(dt);
    refreshAabbs();
    WheelSolver::run(*this, wheels_, dt);
    for (auto& j : joints_)
        if (j->constraint) j->joint->update(*j->constraint, dt);
    rememberStepStarts();
    stepping_ = true;
    // At most one substep, of length dt, so each call advances the world by exactly dt.
    bt_->world.stepSimulation(dt, 1, dt);
    stepping_ = false;
    sweepFastBodies();
    aabbsStale_ = true;
    ++steps_;
    writeBack();
    rememberPosesAfterStep();
    checkJointBreaks(dt);
    collectAndDispatchContacts();
    dispatchJointBreaks();
}

// The boxes are rebuilt only when something has marked them stale, so several queries between two
// steps share one update.
void PhysicsWorld::refreshAabbs() {
    if (!aabbsStale_) return;
    bt_->world.updateAabbs();
    aabbsStale_ = false;
}

void PhysicsWorld::preStep(float dt) {
    for (auto& rec : bodies_) {
        BodyRecord& b = *rec;
        if (!b.inWorld) continue;
        btRigidBody& rb = *b.rb;
        b.preVelocity = toGlm(rb.getLinearVelocity());
        // Kept for writeBack: a body that falls asleep during this step may still have moved in
        // it.
        b.preActive = rb.isActive();
        b.movedThisStep = false;
        b.gravityStep = glm::vec3(0.0f);
        if (b.kinematic) {
            if (b.hasMovePosition || b.hasMoveRotation) {
                const btTransform cur = rb.getWorldTransform();
                const glm::quat rot = b.hasMoveRotation ? b.moveRotation : toGlm(cur.getRotation());
                // Bullet stores the centre of mass, so the object's origin is recovered first:
                // unrotated, a centre at y = 3 with com y = 1 gives y = 2. comTransform adds com
                // back under the new rotation.
                const glm::vec3 pos = b.hasMovePosition ? b.movePosition : toGlm(cur.getOrigin()) - toGlm(cur.getRotation()) * b.com;
                // Only the target moves: Bullet derives the velocity from the old pose.
                rb.setWorldTransform(comTransform(pos, rot, b.com));
                b.movedThisStep = true;
                aabbsStale_ = true;  // the wheels' rays must see it where it now is
                b.hasMovePosition = b.hasMoveRotation = false;
            }
            b.force = b.torque = glm::vec3(0.0f);
            b.pointForces.clear();
            continue;
        }
        // A sleeping body wakes only for a pending force or torque; otherwise it is skipped,
        // gravity included.
        const bool pushed = glm::dot(b.force, b.force) > 0.0f || glm::dot(b.torque, b.torque) > 0.0f || !b.pointForces.empty();
        if (pushed) rb.activate(true);
        if (!rb.isActive()) continue;
        const RigidBody& body = *b.body;
        // Dividing slows the body without ever reversing it: at drag 100 and dt 0.02, a speed of
        // 10 becomes 10 / 3, where subtracting drag * dt * v would give -10.
        btVector3 v = rb.getLinearVelocity() / (1.0f + dragOf(body.drag()) * dt);
        btVector3 w = rb.getAngularVelocity() / (1.0f + dragOf(body.angularDrag()) * dt);
        if (body.useGravity()) {
            b.gravityStep = gravity_ * dt;
            v += toBt(b.gravityStep);
        }
        v += toBt(b.force) * (rb.getInvMass() * dt);
        // The world inverse inertia depends on the body's rotation, so it is refreshed before the
        // torque uses it.
        rb.updateInertiaTensor();
        w += rb.getInvInertiaTensorWorld() * toBt(b.torque) * dt;
        rb.setLinearVelocity(v);
        rb.setAngularVelocity(w);
        // Must follow the two setters, which would overwrite the velocity these impulses add. The
        // offset is taken from the centre of mass, so an off-centre force also spins the body.
        for (const auto& [f, p] : b.pointForces) rb.applyImpulse(toBt(f) * dt, toBt(p) - rb.getCenterOfMassPosition());
        b.force = b.torque = glm::vec3(0.0f);
        b.pointForces.clear();
    }
    // A separate pass, so triggers are placed after the kinematic bodies have taken their new
    // poses.
    for (auto& rec : bodies_)
        for (ColliderRecord* c : rec->triggers)
            if (c->inWorld) placeOwnObject(*c);
}

// Copies the poses of bodies that may have moved from Bullet to their transforms, then records the
// resulting pose versions.
void PhysicsWorld::writeBack() {
    std::vector<std::pair<int, BodyRecord*>>& order = writeOrder_;  // kept: no allocation per step
    order.clear();
    bool nested = false;
    for (auto& rec : bodies_) {
        BodyRecord& b = *rec;
        if (!b.inWorld) continue;
        // A kinematic body counts only if preStep moved it, a dynamic one if it was awake before
        // or after the step.
        const bool moved = b.kinematic ? b.movedThisStep : (b.preActive || b.rb->isActive());
        if (!moved) continue;
        int depth = 0;
        for (const Transform* t = b.body->transform().parent(); t; t = t->parent()) ++depth;
        nested |= depth > 0;
        order.emplace_back(depth, &b);
    }
    // Parents first: a child body's world pose is then written last and sticks.
    if (nested) std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& [depth, b] : order) {
        const btTransform& t = b->rb->getWorldTransform();
        const glm::quat rot = glm::normalize(toGlm(t.getRotation()));
        const glm::vec3 pos = toGlm(t.getOrigin()) - rot * b->com;
        b->body->transform().setPositionAndRotation(pos, rot);
    }
    // Versions are read only once all poses are written, so seenPose matches the state this step
    // leaves behind, even where one body's transform is the parent of another's.
    for (auto& [depth, b] : order) {
        b->seenPose = b->body->transform().poseVersion();
        for (ColliderRecord* c : b->children) c->seenPose = c->collider->transform().poseVersion();
        for (ColliderRecord* c : b->triggers) c->seenPose = c->collider->transform().poseVersion();
    }
}

}  // namespace engine
