/*
 * Turns joint settings into Bullet constraints and keeps the two in step. Enabling a joint
 * captures its rest orientation and registers it with the physics world. Setters that alter the
 * constraint's geometry ask the world to refresh the joint, while limits, springs and motions are
 * only stored and reach the live constraint through update. build creates the constraint and
 * update casts it back to that same type, so the two must change together. Settings hold angles in
 * degrees, Bullet in radians.
 */
#include "engine/physics/joint.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/reflection.h"
#include "engine/core/scene.h"
#include "engine/math/math.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_records.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {

using namespace physics_detail;

Joint::~Joint() = default;

// Fields are handed over directly, without passing through the setters, so nothing here sanitises
// a value or requests a rebuild.
void Joint::reflect(Fields& f) {
    f("connectedBody", connectedBody_);
    f("anchor", anchor_);
    f("connectedAnchor", connectedAnchor_);
    f("autoConfigureConnectedAnchor", autoConfigureConnectedAnchor_);
    f("breakForce", breakForce_);
    f("breakTorque", breakTorque_);
    f("enableCollision", enableCollision_);
}

// The reference is captured first so that the joint is registered with a rest orientation that
// matches the current pose.
void Joint::onEnable() {
    captureReference();
    scene().system<PhysicsWorld>().addJoint(*this);
}

// The world is looked up by pointer here because it may be absent, in which case there is nothing
// to leave.
void Joint::onDisable() {
    if (auto* w = scene().findSystem<PhysicsWorld>()) w->removeJoint(*this);
}

btTypedConstraint* Joint::constraint() const { return record_ ? record_->constraint.get() : nullptr; }

// Without a record the joint is not registered, and the changed setting just stays in its field.
void Joint::rebuild() {
    if (!record_) return;
    if (auto* w = scene().findSystem<PhysicsWorld>()) w->jointChanged(*this);
}

// Without a connected body the identity stands in, so the reference is the object's own world
// rotation. With the object at 30 degrees and the connected body at 10 about the same axis, the
// reference is 20.
void Joint::captureReference() {
    const glm::quat own = transform().rotation();
    const RigidBody* other = connectedBody_.get();
    const glm::quat connected = other ? other->transform().rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    referenceRotation_ = glm::normalize(glm::inverse(connected) * own);
}

// The handle must be assigned before the capture, which reads it. Null ties the joint to the
// world.
void Joint::setConnectedBody(RigidBody* body) {
    connectedBody_ = body;
    captureReference();
    rebuild();
}

// A position that finite() rejects becomes the local origin, which keeps it out of the constraint
// frames.
void Joint::setAnchor(const glm::vec3& local) {
    anchor_ = finite(local) ? local : glm::vec3(0.0f);
    captureReference();
    rebuild();
}

void Joint::setConnectedAnchor(const glm::vec3& local) {
    connectedAnchor_ = finite(local) ? local : glm::vec3(0.0f);
    captureReference();
    rebuild();
}

// Only the placement of the connected anchor changes, so the rest orientation is left as it was.
void Joint::setAutoConfigureConnectedAnchor(bool on) {
    autoConfigureConnectedAnchor_ = on;
    rebuild();
}

// NaN has no order against a measured force, so it is stored as infinity, the value that never
// breaks.
void Joint::setBreakForce(float newtons) { breakForce_ = std::isnan(newtons) ? INFINITY : newtons; }
void Joint::setBreakTorque(float newtonMetres) { breakTorque_ = std::isnan(newtonMetres) ? INFINITY : newtonMetres; }

// Bullet takes this choice when a constraint is added to its world, hence the rebuild; an
// unchanged value skips that work.
void Joint::setEnableCollision(bool on) {
    if (on == enableCollision_) return;
    enableCollision_ = on;
    rebuild();
}

// ---- hinge ----

void HingeJoint::setAxis(const glm::vec3& local) {
    axis_ = local;
    captureReference();
    rebuild();
}

void HingeJoint::reflect(Fields& f) {
    Joint::reflect(f);
    f("axis", axis_);
    f("useLimits", useLimits_);
    f("limits", limits_);
    f("useSpring", useSpring_);
    f("spring", spring_);
}

namespace {
// Bullet's hinge turns about its frames' Z; ours about the frames' X.
const btTransform& hingeFromJointFrame() {
    // A quarter turn about Y carries (0, 0, 1) to (1, 0, 0), so the Z of the turned frame lies
    // along the X of the joint frame.
    static const btTransform t(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
    return t;
}
float sane(float x, float fallback = 0.0f) { return std::isfinite(x) ? x : fallback; }
}  // namespace

// Both frames get the same turn, which leaves the relative rotation between them unchanged. The
// caller takes ownership of the new constraint.
btTypedConstraint* HingeJoint::build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                     const btTransform& frameB) const {
    return new btHingeConstraint(a, b, frameA * hingeFromJointFrame(), frameB * hingeFromJointFrame(), false);
}

// Reads 0 while no constraint is built, the same value as at rest.
float HingeJoint::angle() const {
    btTypedConstraint* c = constraint();
    return c ? static_cast<btHingeConstraint*>(c)->getHingeAngle() * kRad2Deg : 0.0f;
}

void HingeJoint::update(btTypedConstraint& c, float dt) const {
    auto& h = static_cast<btHingeConstraint&>(c);
    if (useLimits_) {
        // A non-finite limit counts as 0 and one beyond half a turn is cut to it. Limits given in
        // reverse are swapped, since low above high would tell Bullet that the hinge is free.
        float lo = std::clamp(sane(limits_.min) * kDeg2Rad, -SIMD_PI, SIMD_PI);
        float hi = std::clamp(sane(limits_.max) * kDeg2Rad, -SIMD_PI, SIMD_PI);
        if (lo > hi) std::swap(lo, hi);
        // The restitution Bullet gives a hinge stop is bias x relaxation; a soft
        // bias keeps a dead stop (bounciness 0) from springing back.
        constexpr float kBias = 0.3f;
        // A bounciness of 0.6 gives a relaxation of 0.6 / 0.3 = 2, and bias x relaxation is 0.6
        // again.
        h.setLimit(lo, hi, 0.9f, kBias, std::clamp(sane(limits_.bounciness), 0.0f, 1.0f) / kBias);
    } else {
        h.setLimit(1.0f, -1.0f);  // low above high: no limit
    }
    const float k = std::max(0.0f, sane(spring_.spring)), d = std::max(0.0f, sane(spring_.damper));
    // At least one of the two must be positive, otherwise the target speed below would divide zero
    // by zero.
    if (useSpring_ && (k > 0.0f || d > 0.0f)) {
        // An implicit spring-damper through the motor: it asks for the speed that
        // an implicit Euler step would give and may use as much torque as the
        // explicit spring would, so stiff springs stay stable at 50 Hz.
        const float theta = h.getHingeAngle();
        // Column 2 is the frame's Z, the hinge axis, brought into world space to match the angular
        // velocities.
        const btVector3 axis = h.getRigidBodyA().getWorldTransform().getBasis() * h.getAFrame().getBasis().getColumn(2);
        const float omega = (h.getRigidBodyA().getAngularVelocity() - h.getRigidBodyB().getAngularVelocity()).dot(axis);
        const float error = theta - sane(spring_.targetPosition) * kDeg2Rad;
        // With k = 100, d = 10, dt = 0.02 and an error of 0.1 rad, the target is -10 / 12 = -0.83
        // rad/s. From standstill the impulse cap is (10 + 8.3) x 0.02 = 0.37.
        const float target = -k * error / (d + k * dt);
        const float maxImpulse = (k * std::fabs(error) + d * std::fabs(omega - target)) * dt;
        h.enableAngularMotor(true, target, maxImpulse);
    } else {
        // Switches off a motor that an earlier step may have left running.
        h.enableMotor(false);
    }
}

// ---- configurable ----

void ConfigurableJoint::setAxis(const glm::vec3& local) {
    axis_ = local;
    captureReference();
    rebuild();
}

void ConfigurableJoint::setSecondaryAxis(const glm::vec3& local) {
    secondaryAxis_ = local;
    captureReference();
    rebuild();
}

void ConfigurableJoint::reflect(Fields& f) {
    Joint::reflect(f);
    f("axis", axis_);
    f("secondaryAxis", secondaryAxis_);
    f("xMotion", xMotion);
    f("yMotion", yMotion);
    f("zMotion", zMotion);
    f("angularXMotion", angularXMotion);
    f("angularYMotion", angularYMotion);
    f("angularZMotion", angularZMotion);
    f("linearLimit", linearLimit);
    f("linearLimitSpring", linearLimitSpring);
    f("lowAngularXLimit", lowAngularXLimit);
    f("highAngularXLimit", highAngularXLimit);
    f("angularYLimit", angularYLimit);
    f("angularZLimit", angularZLimit);
}

// In the XYZ rotation order the middle angle, Y, is only unique within +-90 degrees, which is why
// update caps its limit at 89.
btTypedConstraint* ConfigurableJoint::build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                            const btTransform& frameB) const {
    return new btGeneric6DofSpring2Constraint(a, b, frameA, frameB, RO_XYZ);
}

void ConfigurableJoint::update(btTypedConstraint& c, float dt) const {
    auto& g = static_cast<btGeneric6DofSpring2Constraint&>(c);
    const float reach = std::max(0.0f, sane(linearLimit.limit));
    btVector3 lo, hi;
    const JointMotion linear[3] = {xMotion, yMotion, zMotion};
    for (int i = 0; i < 3; ++i) {
        // Equal bounds lock an axis and low above high frees it. A reach of 0.5 allows -0.5 to
        // 0.5.
        switch (linear[i]) {
            case JointMotion::Locked: lo[i] = hi[i] = 0.0f; break;
            case JointMotion::Limited: lo[i] = -reach; hi[i] = reach; break;
            case JointMotion::Free: lo[i] = 1.0f; hi[i] = -1.0f; break;
        }
    }
    g.setLinearLowerLimit(lo);
    g.setLinearUpperLimit(hi);
    // A soft limit: the error is closed at the rate a spring-damper would close it.
    const float k = std::max(0.0f, sane(linearLimitSpring.spring)), d = std::max(0.0f, sane(linearLimitSpring.damper));
    // With k = 1000, d = 100 and dt = 0.02 this is 20 / 120 = 0.17 of the error per step. A spring
    // of 0 means a hard limit and takes 0.9.
    const float erp = k > 0.0f ? std::clamp(dt * k / (dt * k + d), 0.05f, 0.9f) : 0.9f;
    for (int i = 0; i < 3; ++i) {
        g.setParam(BT_CONSTRAINT_STOP_ERP, erp, i);
        g.setBounce(i, std::clamp(sane(linearLimit.bounciness), 0.0f, 1.0f));
    }
    // Bullet measures the connected body relative to this one: our angles are the opposite.
    const JointMotion angular[3] = {angularXMotion, angularYMotion, angularZMotion};
    const float ylim = std::min(std::fabs(sane(angularYLimit.limit)), 89.0f) * kDeg2Rad;
    const float zlim = std::min(std::fabs(sane(angularZLimit.limit)), 180.0f) * kDeg2Rad;
    float xlo = std::clamp(sane(lowAngularXLimit.limit), -180.0f, 180.0f) * kDeg2Rad;
    float xhi = std::clamp(sane(highAngularXLimit.limit), -180.0f, 180.0f) * kDeg2Rad;
    if (xlo > xhi) std::swap(xlo, xhi);
    // Negating a range also swaps its ends: limits of -20 and 45 degrees about X become -45 and
    // 20. Y and Z are symmetric, so they stay the same.
    const float limitedLo[3] = {-xhi, -ylim, -zlim};
    const float limitedHi[3] = {-xlo, ylim, zlim};
    for (int i = 0; i < 3; ++i) {
        switch (angular[i]) {
            case JointMotion::Locked: lo[i] = hi[i] = 0.0f; break;
            case JointMotion::Limited: lo[i] = limitedLo[i]; hi[i] = limitedHi[i]; break;
            case JointMotion::Free: lo[i] = 1.0f; hi[i] = -1.0f; break;
        }
    }
    g.setAngularLowerLimit(lo);
    g.setAngularUpperLimit(hi);
    // Bullet holds one bounce per axis, and X takes it from the high limit.
    const float bounce[3] = {highAngularXLimit.bounciness, angularYLimit.bounciness, angularZLimit.bounciness};
    for (int i = 0; i < 3; ++i) {
        // Bullet numbers the linear axes 0 to 2 and the angular ones 3 to 5.
        g.setParam(BT_CONSTRAINT_STOP_ERP, 0.9f, 3 + i);
        g.setBounce(3 + i, std::clamp(sane(bounce[i]), 0.0f, 1.0f));
    }
}

}  // namespace engine
