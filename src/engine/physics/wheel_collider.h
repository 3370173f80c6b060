#pragma once
// A wheel on the rigid body above it: a ray-cast suspension with a spring and a
// damper, a tyre with forward and sideways friction curves, and a spinning wheel
// driven by motor and brake torque. The suspension runs from the wheel object's
// origin (plus `center`) down its -Y axis over suspensionDistance; the wheel
// rolls along the object's +Z turned by the steer angle about its +Y.
//
// Each fixed step, before the body is integrated:
//   - a ray finds the ground (the wheel's layer row of the collision matrix,
//     triggers and the own body ignored);
//   - load = spring * (compression - target) + damper * compression speed, never
//     pulling, acting on the body along the ground normal at the contact; a
//     bottomed-out suspension stops the body like a contact;
//   - the tyre (see wheel_friction_curve.h for the slip definitions) gives a
//     force = curve(combined slip) * stiffness * load, the forward and sideways
//     parts sharing one grip budget (slips normalised by their extremum slips
//     and combined as a vector, an ellipse in slip space); below about 2 m/s the
//     tyre may hold up to its peak grip, so a parked car does not creep;
//   - the spin (inertia 0.5 mass radius^2) is integrated over sub-steps together
//     with the tyre impulses, each capped at what stops the contact sliding in
//     that sub-step; the impulses act at the contact point, and the opposite
//     ones on a moving ground body.
// Rolling resistance and wheelDampingRate slow a free wheel a little.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/physics/joint_records.h"
#include "engine/physics/owner_cache.h"
#include "engine/physics/wheel_friction_curve.h"

namespace engine {

class Collider;
class RigidBody;

// The ground contact of a wheel in the last step.
struct WheelHit {
    glm::vec3 point{0.0f};            // world contact point
    glm::vec3 normal{0.0f};           // ground normal
    glm::vec3 forwardDir{0.0f};       // rolling direction on the ground plane
    glm::vec3 sidewaysDir{0.0f};      // to the wheel's right on the ground plane
    float force = 0.0f;               // suspension load, N
    float forwardSlip = 0.0f;         // see wheel_friction_curve.h
    float sidewaysSlip = 0.0f;        // radians of slip angle, + sliding right
    Collider* collider = nullptr;     // the ground; valid until the end of the frame
};

class WheelCollider : public Component {
    SANDBOX_COMPONENT(WheelCollider)
public:
    ~WheelCollider() override;

    // Settings.
    float radius = 0.5f;                // m
    float mass = 20.0f;                 // kg, sets the spin inertia 0.5 m r^2
    float suspensionDistance = 0.3f;    // m of travel
    glm::vec3 center{0.0f};             // top of the suspension in the object's local space
    float wheelDampingRate = 0.25f;     // N m per rad/s of spin
    JointSpring suspensionSpring{35000.0f, 4500.0f, 0.5f};  // N/m, N s/m, target 0..1
    WheelFrictionCurve forwardFriction = WheelFrictionCurve::forwardDefault();
    WheelFrictionCurve sidewaysFriction = WheelFrictionCurve::sidewaysDefault();

    // Commands, held until changed.
    float motorTorque = 0.0f;  // N m, + drives forward
    float brakeTorque = 0.0f;  // N m, >= 0
    float steerAngle = 0.0f;   // degrees about the wheel's +Y, + steers right

    // Sub-stepping of the spin and tyre: `below` steps under speedThreshold (m/s), `above` over it.
    void configureSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold);
    float substepSpeedThreshold() const { return substepThreshold_; }
    int substepsBelow() const { return substepsBelow_; }
    int substepsAbove() const { return substepsAbove_; }

    // Readings of the last step.
    float rpm() const;                                // signed, + rolling forward
    float angularVelocity() const { return omega_; }  // rad/s
    bool isGrounded() const { return grounded_; }
    // Fills `hit` and returns true while grounded; leaves it untouched otherwise.
    bool getGroundHit(WheelHit& hit) const;
    // Suspension compression, m (0 fully extended .. suspensionDistance).
    float compression() const { return compression_; }
    // World pose of the wheel: centre at the suspension travel, turned by steer and spin.
    void getWorldPose(glm::vec3& position, glm::quat& rotation) const;
    // The body the wheel acts on (null when there is none).
    RigidBody* attachedRigidbody() const;

    void reflect(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    friend struct WheelSolver;
    float substepThreshold_ = 5.0f;
    int substepsBelow_ = 5;
    int substepsAbove_ = 1;

    float omega_ = 0.0f;        // rad/s
    float spinAngle_ = 0.0f;    // radians, wrapped
    float compression_ = 0.0f;  // m
    bool grounded_ = false;
    WheelHit hit_{};
    bool registered_ = false;
    mutable OwnerCache owner_;  // the body it drives
};

}  // namespace engine
