/*
 * Holds a rigid body's settings and motion and passes both to the PhysicsWorld of its scene. While
 * a Bullet body is in the world, velocities are read from it and written to it; otherwise the
 * pending fields stand in, so motion set early or kept over a disable isn't lost. Setters refuse
 * bad input before they store anything, and mass, centre of mass and the kinematic flag are then
 * reported through changed(). Lasting forces and kinematic move targets gather in the shared
 * record until a step uses them, whereas impulses alter the velocity at once.
 */
#include "engine/physics/rigid_body.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_records.h"
#include "engine/physics/physics_world.h"

namespace engine {

using namespace physics_detail;

std::span<const char* const> enumNames(RigidbodyInterpolation) {
    // Static, because the returned span only points at the array and must outlive the call.
    static constexpr const char* names[] = {"None", "Interpolate", "Extrapolate"};
    return names;
}

RigidBody::~RigidBody() = default;

namespace {
// Puts reflected masses under the same test as setMass, so neither way in can store a mass that
// the divisions by mass_ further down can't take.
struct MassRule {
    static bool accepts(float kg) { return RigidBody::isValidMass(kg); }
    static std::string refusal(float got, float kept) {
        return str("mass must be a finite number of at least ", RigidBody::kMinMass, " kg, got ", got, "; kept ",
                   kept, " kg");
    }
};
}  // namespace

// The isfinite test is needed for infinity, which would pass the comparison; NaN fails both.
bool RigidBody::isValidMass(float kg) { return std::isfinite(kg) && kg >= kMinMass; }

void RigidBody::reflect(Fields& f) {
    f.checked<MassRule>("mass", mass_);
    f("drag", drag_);
    f("angularDrag", angularDrag_);
    f("centerOfMass", centerOfMass_);
    f("isKinematic", isKinematic_);
    f("useGravity", useGravity_);
    f("interpolation", interpolation_);
}

void RigidBody::onEnable() { scene().system<PhysicsWorld>().addBody(*this); }

// Velocities have to be read before removeBody, while the Bullet body can still be reached through
// the record.
void RigidBody::onDisable() {
    // The Bullet body goes away; its motion is kept for when it comes back.
    if (btRigidBody* rb = bulletBody()) {
        pendingVelocity_ = toGlm(rb->getLinearVelocity());
        pendingAngularVelocity_ = toGlm(rb->getAngularVelocity());
    }
    if (auto* w = scene().findSystem<PhysicsWorld>()) w->removeBody(*this);
}

// Null without a record and also while the record's body is outside the world, so callers must be
// ready to fall back on the pending values.
btRigidBody* RigidBody::bulletBody() const { return record_ && record_->inWorld ? record_->rb.get() : nullptr; }

namespace {
void changed(RigidBody& b) {
    if (auto* w = b.scene().findSystem<PhysicsWorld>()) w->bodyChanged(b);
}
}  // namespace

void RigidBody::setMass(float kg) {
    if (!isValidMass(kg)) {
        log::warning(str("[RigidBody] \"", object().name(), "\": mass ", kg, " refused (at least ", kMinMass,
                         " kg and finite), kept ", mass_));
        return;
    }
    // An unchanged mass stops here, so setting the same value every frame queues no work in the
    // world.
    if (kg == mass_) return;
    mass_ = kg;
    changed(*this);
}

void RigidBody::setDrag(float perSecond) {
    if (!std::isfinite(perSecond) || perSecond < 0.0f) {
        log::warning(str("[RigidBody] \"", object().name(), "\": drag ", perSecond, " refused, kept ", drag_));
        return;
    }
    // No changed() call, unlike for the mass: drag is applied by the world's own step, not built
    // into the Bullet body.
    drag_ = perSecond;
}

void RigidBody::setAngularDrag(float perSecond) {
    if (!std::isfinite(perSecond) || perSecond < 0.0f) {
        log::warning(str("[RigidBody] \"", object().name(), "\": angular drag ", perSecond, " refused, kept ",
                         angularDrag_));
        return;
    }
    angularDrag_ = perSecond;
}

void RigidBody::setCenterOfMass(const glm::vec3& local) {
    if (!finite(local)) {
        log::warning(str("[RigidBody] \"", object().name(), "\": non-finite centre of mass refused"));
        return;
    }
    if (local == centerOfMass_) return;
    centerOfMass_ = local;
    changed(*this);
}

glm::vec3 RigidBody::worldCenterOfMass() const {
    if (btRigidBody* rb = bulletBody()) return toGlm(rb->getCenterOfMassPosition());
    // The offset is rotated but not scaled. An unrotated object at (0, 1, 0) with a local centre
    // of (0, -0.5, 0) gives (0, 0.5, 0).
    return transform().position() + transform().rotation() * centerOfMass_;
}

glm::vec3 RigidBody::velocity() const {
    if (btRigidBody* rb = bulletBody()) return toGlm(rb->getLinearVelocity());
    return pendingVelocity_;
}

void RigidBody::setVelocity(const glm::vec3& v) {
    if (!finite(v)) {
        log::warning(str("[RigidBody] \"", object().name(), "\": non-finite velocity refused"));
        return;
    }
    pendingVelocity_ = v;
    // A real velocity cancels a sleep asked for before the body existed; a zero velocity leaves
    // that request standing.
    if (glm::dot(v, v) > 0.0f) pendingSleep_ = false;
    if (btRigidBody* rb = bulletBody(); rb && !isKinematic_) {
        rb->setLinearVelocity(toBt(v));
        // Setting a velocity doesn't wake a sleeping Bullet body, so it is activated here. Zero is
        // left out, so that stopping a resting body doesn't wake it.
        if (glm::dot(v, v) > 0.0f) rb->activate(true);
    }
}

glm::vec3 RigidBody::angularVelocity() const {
    if (btRigidBody* rb = bulletBody()) return toGlm(rb->getAngularVelocity());
    return pendingAngularVelocity_;
}

void RigidBody::setAngularVelocity(const glm::vec3& w) {
    if (!finite(w)) {
        log::warning(str("[RigidBody] \"", object().name(), "\": non-finite angular velocity refused"));
        return;
    }
    pendingAngularVelocity_ = w;
    if (btRigidBody* rb = bulletBody(); rb && !isKinematic_) {
        rb->setAngularVelocity(toBt(w));
        if (glm::dot(w, w) > 0.0f) rb->activate(true);
    }
}

glm::vec3 RigidBody::pointVelocity(const glm::vec3& worldPoint) const {
    // Despite its name, the Bullet call takes an offset from the centre of mass along world axes,
    // hence the subtraction.
    if (btRigidBody* rb = bulletBody())
        return toGlm(rb->getVelocityInLocalPoint(toBt(worldPoint) - rb->getCenterOfMassPosition()));
    // Same rule by hand, v + w x r: at rest but spinning at (0, 2, 0) rad/s, a point 3 m along x
    // from the centre moves at (0, 0, -6) m/s.
    return pendingVelocity_ + glm::cross(pendingAngularVelocity_, worldPoint - worldCenterOfMass());
}

void RigidBody::setKinematic(bool kinematic) {
    if (kinematic == isKinematic_) return;
    // Saved before the flag changes and the world is told, so the pending fields hold the motion
    // from before the switch.
    if (btRigidBody* rb = bulletBody()) {
        pendingVelocity_ = toGlm(rb->getLinearVelocity());
        pendingAngularVelocity_ = toGlm(rb->getAngularVelocity());
    }
    isKinematic_ = kinematic;
    changed(*this);
}

void RigidBody::setUseGravity(bool on) {
    useGravity_ = on;
    // A sleeping body would not start to fall by itself. Turning gravity off needs no wake.
    if (on) wakeUp();
}

bool RigidBody::isSleeping() const {
    btRigidBody* rb = bulletBody();
    return rb && rb->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::sleep() {
    btRigidBody* rb = bulletBody();
    if (rb && !isKinematic_) {
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setActivationState(ISLAND_SLEEPING);
    }
    // The request is remembered only when there is no Bullet body to put to sleep now;
    // isSleeping() still answers false until there is one.
    pendingSleep_ = !rb;
    pendingVelocity_ = pendingAngularVelocity_ = glm::vec3(0.0f);
}

void RigidBody::wakeUp() {
    pendingSleep_ = false;
    if (btRigidBody* rb = bulletBody()) rb->activate(true);
}

void RigidBody::movePosition(const glm::vec3& worldPosition) {
    if (!finite(worldPosition)) {
        log::warning(str("[RigidBody] \"", object().name(), "\": non-finite move target refused"));
        return;
    }
    // Only a kinematic body with a record waits for the step; otherwise the transform is moved
    // right away. A later call before the step replaces the earlier target.
    if (!isKinematic_ || !record_) {
        transform().setPosition(worldPosition);
        return;
    }
    record_->hasMovePosition = true;
    record_->movePosition = worldPosition;
}

void RigidBody::moveRotation(const glm::quat& worldRotation) {
    // The squared length is tested, so quaternions shorter than about 1e-6 are refused;
    // normalizing one would divide by almost zero.
    if (!finite(worldRotation) || glm::dot(worldRotation, worldRotation) < 1e-12f) {
        log::warning(str("[RigidBody] \"", object().name(), "\": invalid move rotation refused"));
        return;
    }
    if (!isKinematic_ || !record_) {
        transform().setRotation(glm::normalize(worldRotation));
        return;
    }
    record_->hasMoveRotation = true;
    record_->moveRotation = glm::normalize(worldRotation);
}

void RigidBody::addForce(const glm::vec3& force, ForceMode mode) {
    if (!finite(force) || isKinematic_) return;
    btRigidBody* rb = bulletBody();
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration:
            // Accelerations become forces with the mass at the time of the call: 2 m/s^2 on 1000
            // kg adds 2000 N. Calls add up, and without a record the force is dropped.
            if (record_) record_->force += mode == ForceMode::Force ? force : force * mass_;
            break;
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            // An impulse is divided by the mass, so 500 N s on 1000 kg adds 0.5 m/s; a velocity
            // change is used as it is.
            const glm::vec3 dv = mode == ForceMode::Impulse ? force / mass_ : force;
            if (rb) {
                rb->setLinearVelocity(rb->getLinearVelocity() + toBt(dv));
                rb->activate(true);
            } else {
                pendingVelocity_ += dv;
            }
            break;
        }
    }
}

void RigidBody::addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
    if (!finite(force) || !finite(worldPoint) || isKinematic_) return;
    btRigidBody* rb = bulletBody();
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        // Kept with its world point instead of being summed into force, since its turning effect
        // depends on where it acts.
        if (record_) record_->pointForces.emplace_back(mode == ForceMode::Force ? force : force * mass_, worldPoint);
        return;
    }
    const glm::vec3 impulse = mode == ForceMode::Impulse ? force : force * mass_;
    if (rb) {
        // Bullet wants the lever arm from the centre of mass, not the world point; an impulse
        // through the centre adds no spin.
        rb->applyImpulse(toBt(impulse), toBt(worldPoint) - rb->getCenterOfMassPosition());
        rb->activate(true);
    } else {
        pendingVelocity_ += impulse / mass_;
    }
}

void RigidBody::addTorque(const glm::vec3& torque, ForceMode mode) {
    if (!finite(torque) || isKinematic_) return;
    btRigidBody* rb = bulletBody();
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        if (record_) record_->torque += mode == ForceMode::Force ? torque : torque * mass_;
        return;
    }
    if (rb) {
        const btVector3 impulse = toBt(mode == ForceMode::Impulse ? torque : torque * mass_);
        // The world-space inverse inertia tensor turns the angular impulse into a change of spin,
        // so the same impulse turns the body less about an axis with more inertia.
        rb->setAngularVelocity(rb->getAngularVelocity() + rb->getInvInertiaTensorWorld() * impulse);
        rb->activate(true);
    }
}

}  // namespace engine
