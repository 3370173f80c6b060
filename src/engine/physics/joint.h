#pragma once
// Joints tie the body on their own object to a connected body (or to the world
// when there is none). Anchors are in local space: `anchor` in this object's,
// `connectedAnchor` in the connected body's object (world space without one).
// With autoConfigureConnectedAnchor the connected anchor is placed where the
// anchor is when the joint is built. The joint's rest orientation is the relative
// orientation of the two objects when the joint was enabled or last given its
// connected body, axis or anchors.
//
// A joint whose force exceeds breakForce (N) or whose torque about the anchor
// exceeds breakTorque (N m) in a step is removed after that step: its object's
// components get onJointBreak(force) and the joint component is destroyed.

#include <limits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/physics/joint_records.h"

class btTypedConstraint;
class btRigidBody;
class btTransform;

namespace engine {

class RigidBody;
namespace physics_detail {
struct JointRecord;
}

class Joint : public Component {
public:
    ~Joint() override;

    RigidBody* connectedBody() const { return connectedBody_.get(); }
    void setConnectedBody(RigidBody* body);
    const glm::vec3& anchor() const { return anchor_; }
    void setAnchor(const glm::vec3& local);
    const glm::vec3& connectedAnchor() const { return connectedAnchor_; }
    void setConnectedAnchor(const glm::vec3& local);
    bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
    void setAutoConfigureConnectedAnchor(bool on);
    float breakForce() const { return breakForce_; }
    void setBreakForce(float newtons);       // +inf: never breaks by force
    float breakTorque() const { return breakTorque_; }
    void setBreakTorque(float newtonMetres);  // +inf: never breaks by torque
    bool enableCollision() const { return enableCollision_; }
    void setEnableCollision(bool on);

    // Force (N) and torque about the anchor (N m) the joint applied in the last step.
    const glm::vec3& currentForce() const { return currentForce_; }
    const glm::vec3& currentTorque() const { return currentTorque_; }

    void reflect(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

    // Engine internal: builds the Bullet constraint between two bodies whose frames
    // (in each body's centre-of-mass space) are given; the joint axis is the frames' X.
    virtual btTypedConstraint* build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                     const btTransform& frameB) const = 0;
    // Engine internal: settings that may change every step (limits, springs).
    virtual void update(btTypedConstraint& c, float dt) const = 0;
    // Engine internal: the joint's primary and secondary axes in local space.
    virtual glm::vec3 primaryAxis() const = 0;
    virtual glm::vec3 secondaryAxis() const { return {0.0f, 1.0f, 0.0f}; }
    // Engine internal: relative rotation (connected^-1 * own) captured at configuration.
    const glm::quat& referenceRotation() const { return referenceRotation_; }

protected:
    // Settings that need the constraint rebuilt.
    void rebuild();
    // The Bullet constraint while the joint is built (null otherwise).
    btTypedConstraint* constraint() const;
    // Remembers the current relative orientation as the rest orientation.
    void captureReference();

    Handle<RigidBody> connectedBody_;
    glm::vec3 anchor_{0.0f};
    glm::vec3 connectedAnchor_{0.0f};
    bool autoConfigureConnectedAnchor_ = true;
    float breakForce_ = std::numeric_limits<float>::infinity();
    float breakTorque_ = std::numeric_limits<float>::infinity();
    bool enableCollision_ = false;

private:
    friend class PhysicsWorld;
    physics_detail::JointRecord* record_ = nullptr;
    glm::quat referenceRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 currentForce_{0.0f};
    glm::vec3 currentTorque_{0.0f};
};

// One rotational freedom about `axis`, with optional limits and a spring.
class HingeJoint : public Joint {
    SANDBOX_COMPONENT(HingeJoint)
public:
    const glm::vec3& axis() const { return axis_; }
    void setAxis(const glm::vec3& local);
    bool useLimits() const { return useLimits_; }
    void setUseLimits(bool on) { useLimits_ = on; }
    const JointLimits& limits() const { return limits_; }
    void setLimits(const JointLimits& l) { limits_ = l; }
    bool useSpring() const { return useSpring_; }
    void setUseSpring(bool on) { useSpring_ = on; }
    const JointSpring& spring() const { return spring_; }
    void setSpring(const JointSpring& s) { spring_ = s; }

    // Angle of this body relative to the connected one, degrees, positive for a
    // rotation about +axis (glm's rule); 0 at the rest orientation.
    float angle() const;

    void reflect(Fields& f) override;
    btTypedConstraint* build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                             const btTransform& frameB) const override;
    void update(btTypedConstraint& c, float dt) const override;
    glm::vec3 primaryAxis() const override { return axis_; }

private:
    glm::vec3 axis_{1.0f, 0.0f, 0.0f};
    bool useLimits_ = false;
    JointLimits limits_{};
    bool useSpring_ = false;
    JointSpring spring_{};
};

// Each of the three linear and three angular freedoms (about and along the joint's
// axes: X = axis, Y = secondaryAxis, Z = their cross product) locked, limited or
// free. Limited linear axes stay within +-linearLimit.limit of the anchor; the
// angle about X within [lowAngularXLimit, highAngularXLimit], about Y and Z within
// +-angularYLimit / +-angularZLimit (degrees; Y is kept inside +-90).
class ConfigurableJoint : public Joint {
    SANDBOX_COMPONENT(ConfigurableJoint)
public:
    const glm::vec3& axis() const { return axis_; }
    void setAxis(const glm::vec3& local);
    glm::vec3 secondaryAxis() const override { return secondaryAxis_; }
    void setSecondaryAxis(const glm::vec3& local);

    JointMotion xMotion = JointMotion::Free;
    JointMotion yMotion = JointMotion::Free;
    JointMotion zMotion = JointMotion::Free;
    JointMotion angularXMotion = JointMotion::Free;
    JointMotion angularYMotion = JointMotion::Free;
    JointMotion angularZMotion = JointMotion::Free;
    SoftJointLimit linearLimit{};
    SoftJointLimitSpring linearLimitSpring{};
    SoftJointLimit lowAngularXLimit{};
    SoftJointLimit highAngularXLimit{};
    SoftJointLimit angularYLimit{};
    SoftJointLimit angularZLimit{};

    void reflect(Fields& f) override;
    btTypedConstraint* build(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                             const btTransform& frameB) const override;
    void update(btTypedConstraint& c, float dt) const override;
    glm::vec3 primaryAxis() const override { return axis_; }

private:
    glm::vec3 axis_{1.0f, 0.0f, 0.0f};
    glm::vec3 secondaryAxis_{0.0f, 1.0f, 0.0f};
};

}  // namespace engine
