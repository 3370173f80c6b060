// Building, updating and breaking the world's joints.

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_bullet_parts.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {

using namespace physics_detail;

namespace {
// Orthonormal joint basis in local space: X along the axis, Y as close to the
// secondary axis as possible.
glm::quat jointBasis(glm::vec3 axis, glm::vec3 secondary) {
    // The dot product is a squared length, so axes shorter than 1e-6 count as zero; normalizing a
    // zero axis would give NaN.
    if (!finite(axis) || glm::dot(axis, axis) < 1e-12f) axis = {1.0f, 0.0f, 0.0f};
    axis = glm::normalize(axis);
    if (!finite(secondary)) secondary = {0.0f, 1.0f, 0.0f};
    // Removes the part of the secondary axis that lies along the axis: axis (1, 0, 0) with
    // secondary (1, 1, 0) leaves (0, 1, 0).
    glm::vec3 y = secondary - axis * glm::dot(axis, secondary);
    if (glm::dot(y, y) < 1e-8f) {
        // The secondary axis was parallel to the axis or zero. World Y takes its place unless the
        // axis is itself near Y: axis (0, 1, 0) gets Z.
        const glm::vec3 alt = std::fabs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
        y = alt - axis * glm::dot(axis, alt);
    }
    y = glm::normalize(y);
    const glm::vec3 z = glm::cross(axis, y);
    return glm::normalize(glm::quat_cast(glm::mat3(axis, y, z)));
}
}  // namespace

// The world lets go of its pointer before the reset frees the constraint; the other order would
// leave it a dangling one.
void PhysicsWorld::removeConstraint(JointRecord& j) {
    if (j.constraint) bt_->world.removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.a = j.b = nullptr;
}

// Builds the Bullet constraint once both bodies are in the world. While it waits for one it
// returns with j.dirty untouched; a finished build or a joint to its own body clears the flag.
void PhysicsWorld::buildConstraint(JointRecord& j) {
    Joint& joint = *j.joint;
    RigidBody* own = joint.object().getComponent<RigidBody>();
    BodyRecord* a = own ? own->record_ : nullptr;
    if (!a) {
        if (!j.warned) log::warning(str("[Joint] \"", joint.object().name(), "\" has no rigid body on its object; it waits for one"));
        j.warned = true;
        return;
    }
    RigidBody* other = joint.connectedBody();
    BodyRecord* b = other ? other->record_ : nullptr;
    if ((other && !b) || !a->inWorld || (b && !b->inWorld)) return;  // waits for both bodies
    if (b == a) {
        if (!j.warned) log::warning(str("[Joint] \"", joint.object().name(), "\" is connected to its own body; ignored"));
        j.warned = true;
        j.dirty = false;
        return;
    }
    const Transform& ta = own->transform();
    const glm::vec3 anchorWorld = ta.transformPoint(joint.anchor());
    const glm::quat basis = jointBasis(joint.primaryAxis(), joint.secondaryAxis());
    const glm::quat rotA = ta.rotation();
    // Bullet's body frame sits at the centre of mass, not at the object's origin, so both joint
    // frames are measured from there.
    const glm::vec3 comA = ta.position() + rotA * a->com;
    const btTransform frameA(toBt(basis), toBt(glm::inverse(rotA) * (anchorWorld - comA)));

    glm::quat rotB(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 comB(0.0f);
    glm::vec3 anchorB = joint.connectedAnchor();
    if (b) {
        const Transform& tb = other->transform();
        rotB = tb.rotation();
        comB = tb.position() + rotB * b->com;
        if (joint.autoConfigureConnectedAnchor()) joint.connectedAnchor_ = tb.inverseTransformPoint(anchorWorld);
        anchorB = tb.transformPoint(joint.connectedAnchor_);
    } else if (joint.autoConfigureConnectedAnchor()) {
        // Without a connected body the anchor is a world point: rotB stays identity and comB zero,
        // so frameB is in world space.
        joint.connectedAnchor_ = anchorWorld;
        anchorB = anchorWorld;
    }
    // The rest orientation is the one captured when the joint was configured.
    const btTransform frameB(toBt(glm::normalize(joint.referenceRotation() * basis)),
                             toBt(glm::inverse(rotB) * (anchorB - comB)));
    btRigidBody& rbB = b ? *b->rb : btTypedConstraint::getFixedBody();
    j.constraint.reset(joint.build(*a->rb, rbB, frameA, frameB));
    j.feedback = btJointFeedback{};
    // Bullet keeps this pointer and writes through it during the solve, so the record must stay in
    // place as long as the constraint does.
    j.constraint->setJointFeedback(&j.feedback);
    j.constraint->enableFeedback(true);
    joint.update(*j.constraint, lastDt_);
    // The second argument turns off collision between the two linked bodies; it stays false when
    // the joint is tied to the world.
    bt_->world.addConstraint(j.constraint.get(), b && !joint.enableCollision());
    j.a = a;
    j.b = b;
    j.anchorA = toGlm(frameA.getOrigin());
    j.dirty = false;
    // A sleeping body would not respond to the new joint until something else woke it.
    a->rb->activate(true);
    if (b) b->rb->activate(true);
}

// Reads the solver's feedback, publishes force and torque on the joint and takes overloaded
// constraints out of the world. Callbacks wait in broken_ for dispatchJointBreaks, so no game code
// runs while joints_ is being walked.
void PhysicsWorld::checkJointBreaks(float /*dt*/) {
    for (auto& rec : joints_) {
        JointRecord& j = *rec;
        if (!j.constraint || !j.a) continue;
        Joint& joint = *j.joint;
        const glm::vec3 force = toGlm(j.feedback.m_appliedForceBodyA);
        const btTransform& ta = j.a->rb->getWorldTransform();
        const glm::vec3 lever = toGlm(ta.getBasis() * toBt(j.anchorA));
        // Torque about the anchor, not about A's centre of mass.
        const glm::vec3 torque = toGlm(j.feedback.m_appliedTorqueBodyA) - glm::cross(lever, force);
        joint.currentForce_ = force;
        joint.currentTorque_ = torque;
        const float f = glm::length(force), t = glm::length(torque);
        // Either limit is enough, and a load exactly at the limit holds.
        if (f > joint.breakForce() || t > joint.breakTorque()) {
            removeConstraint(j);
            j.broken = true;
            j.dirty = false;
            broken_.push_back({Handle<Joint>(&joint), f});
        }
    }
}

void PhysicsWorld::dispatchJointBreaks() {
    // The list is moved out first, so a break queued during a callback goes into broken_ and
    // cannot disturb this loop.
    auto broken = std::move(broken_);
    broken_.clear();
    for (auto& b : broken) {
        Joint* joint = b.joint.get();
        if (!joint) continue;
        SceneObject& o = joint->object();
        std::vector<Component*> targets;
        for (const auto& c : o.components()) targets.push_back(c.get());
        for (Component* c : targets)
            if (c->receivesCallbacks()) c->onJointBreak(b.force);
        // The handle is asked again because a callback may have destroyed the joint already.
        if (b.joint) scene_->destroy(*joint);
    }
}

}  // namespace engine
