/*
 * Carries a wheel's settings and commands, registers it with PhysicsWorld while enabled, and turns
 * its simulated state into readings. The spin, compression and ground contact aren't computed
 * here: these methods only read them, apart from onDisable(), which clears the grounded flag.
 * Lookups of the physics world outside onEnable() accept that there may be none.
 */
#include "engine/physics/wheel_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene.h"
#include "engine/math/math.h"
#include "engine/physics/physics_records.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {

WheelCollider::~WheelCollider() = default;

void WheelCollider::reflect(Fields& f) {
    f("radius", radius);
    f("mass", mass);
    f("suspensionDistance", suspensionDistance);
    f("center", center);
    f("wheelDampingRate", wheelDampingRate);
    f("suspensionSpring", suspensionSpring);
    f("forwardFriction", forwardFriction);
    f("sidewaysFriction", sidewaysFriction);
    f("motorTorque", motorTorque);
    f("brakeTorque", brakeTorque);
    f("steerAngle", steerAngle);
    f("substepSpeedThreshold", substepThreshold_);
    f("substepsBelow", substepsBelow_);
    f("substepsAbove", substepsAbove_);
}

void WheelCollider::onEnable() {
    scene().system<PhysicsWorld>().addWheel(*this);
    registered_ = true;
}

void WheelCollider::onDisable() {
    if (auto* w = scene().findSystem<PhysicsWorld>()) w->removeWheel(*this);
    registered_ = false;
    // Without this, getGroundHit() would go on handing out the last contact, with its collider
    // pointer, for a disabled wheel.
    grounded_ = false;
}

void WheelCollider::configureSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold) {
    // One bad argument rejects the whole call, leaving all three earlier values in place. Counts
    // above 50 are accepted but cut to 50.
    if (!std::isfinite(speedThreshold) || stepsBelowThreshold < 1 || stepsAboveThreshold < 1) {
        log::warning(str("[WheelCollider] \"", object().name(), "\": sub-steps (", speedThreshold, ", ",
                         stepsBelowThreshold, ", ", stepsAboveThreshold, ") need a finite threshold and at least 1 step"));
        return;
    }
    substepThreshold_ = speedThreshold;
    substepsBelow_ = std::min(stepsBelowThreshold, 50);
    substepsAbove_ = std::min(stepsAboveThreshold, 50);
}

// At 10 rad/s this gives 600 / 6.283, about 95.5 rpm.
float WheelCollider::rpm() const { return omega_ * 60.0f / (2.0f * kPi); }

bool WheelCollider::getGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

// The rotations apply from right to left: spin about the axle first, then steer, then the object's
// own rotation, so the axle turns with the steering.
void WheelCollider::getWorldPose(glm::vec3& position, glm::quat& rotation) const {
    const Transform& t = transform();
    // A negative or non-finite distance counts as no travel, which keeps NaN out of the pose.
    const float travel = std::isfinite(suspensionDistance) ? std::max(0.0f, suspensionDistance) : 0.0f;
    const glm::vec3 up = t.up();
    // Compression lifts the wheel back towards the top of the suspension: with 0.3 of travel and
    // 0.1 compressed, it sits 0.2 below the centre point.
    position = t.transformPoint(center) - up * (travel - compression_);
    const float steer = std::isfinite(steerAngle) ? steerAngle : 0.0f;
    // Spin about the axle (+X): rolling forward tips the wheel's front down.
    rotation = t.rotation() * angleAxis(steer, glm::vec3(0, 1, 0)) * angleAxis(spinAngle_ * kRad2Deg, glm::vec3(1, 0, 0));
}

RigidBody* WheelCollider::attachedRigidbody() const {
    auto* w = object().scene().findSystem<PhysicsWorld>();
    // owner_ is mutable so that this const getter can hand it to findOwner().
    physics_detail::BodyRecord* b = w ? w->findOwner(object(), owner_) : nullptr;
    return b ? b->body : nullptr;
}

}  // namespace engine
