#pragma once
// A simulated body: the object's pose follows the physics, and the colliders of
// the object and of its children that have no body of their own move with it.
//
// Values can be set at any time, also before the body is in the world (then they
// apply when it joins, before the next step). Units: kg, m, s; angular values in
// radians per second. Drag damps each fixed step as v = v / (1 + drag * dt).

#include <span>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"

class btRigidBody;

namespace engine {

namespace physics_detail {
struct BodyRecord;
}

enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };
enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

class RigidBody : public Component {
    SANDBOX_COMPONENT(RigidBody)
public:
    ~RigidBody() override;

    // Below this a body's inverse mass and inertia leave single precision.
    static constexpr float kMinMass = 0.001f;  // kg
    static bool isValidMass(float kg);
    float mass() const { return mass_; }
    // kg; a value that is not finite or below kMinMass is refused with a warning
    // and the mass stays. From a data file the same values are refused with an
    // error naming the file and the field.
    void setMass(float kg);
    float drag() const { return drag_; }
    void setDrag(float perSecond);         // >= 0
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float perSecond);  // >= 0

    // Centre of mass in the object's local space (metres, unscaled).
    const glm::vec3& centerOfMass() const { return centerOfMass_; }
    void setCenterOfMass(const glm::vec3& local);
    // The centre of mass in world space.
    glm::vec3 worldCenterOfMass() const;

    glm::vec3 velocity() const;                      // m/s, of the centre of mass
    void setVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const;               // rad/s, world axes
    void setAngularVelocity(const glm::vec3& w);
    // Velocity of the body's material at a world point, rotation included.
    glm::vec3 pointVelocity(const glm::vec3& worldPoint) const;

    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool kinematic);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    RigidbodyInterpolation interpolation() const { return interpolation_; }
    void setInterpolation(RigidbodyInterpolation mode) { interpolation_ = mode; }

    // A resting body sleeps: it costs nothing until something touches or wakes it.
    bool isSleeping() const;
    void sleep();
    void wakeUp();

    // Kinematic bodies: reach this pose during the next step, pushing what is in
    // the way (their velocity comes from the move). On a dynamic body this is a teleport.
    void movePosition(const glm::vec3& worldPosition);
    void moveRotation(const glm::quat& worldRotation);

    // Forces accumulate until the next step; impulses and velocity changes act at once.
    void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    void reflect(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

    // The Bullet body while this body is in a world (engine internal).
    btRigidBody* bulletBody() const;

private:
    friend class PhysicsWorld;
    friend struct physics_detail::BodyRecord;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    glm::vec3 centerOfMass_{0.0f};
    bool isKinematic_ = false;
    bool useGravity_ = true;
    RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;

    // State kept while no Bullet body exists, handed over when it joins.
    glm::vec3 pendingVelocity_{0.0f};
    glm::vec3 pendingAngularVelocity_{0.0f};
    // sleep() before the body is in the world: it joins asleep, so a prop set
    // down resting on the ground does not wake itself with its first contact.
    bool pendingSleep_ = false;
    physics_detail::BodyRecord* record_ = nullptr;
};

std::span<const char* const> enumNames(RigidbodyInterpolation);

}  // namespace engine
