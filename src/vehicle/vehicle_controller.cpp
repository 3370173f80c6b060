/*
 * Measures the vehicle at creation, then tracks its motion from the rigid body. Each fixed step
 * refreshes the speed and angle that SpeedInHour and VehicleDirection read, so their answers are
 * as fresh as the last step. The same step either remembers the current place as good or, below
 * the kill height, hands over to ResetVehicle, which uses the remembered place. Resets and
 * collisions go out as events; the wheels subscribe to the reset.
 */
#include "vehicle/vehicle_controller.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "foundation/constants.h"
#include "foundation/extensions.h"
#include "foundation/settings.h"
#include "vehicle/ground_probe.h"
#include "vehicle/wheel.h"
#include "vehicle/world_limits.h"

namespace vehicle {

void VehicleController::reflect(engine::Fields& f) {
    f("ShowBoundsGizmo", ShowBoundsGizmo);
    f("VehicleName", VehicleName);
    f("Wheels", Wheels);
    f("COM", COM);
    f("BaseViews", BaseViews);
}

void VehicleController::onCreate() {
    _RB = engine::Handle<engine::RigidBody>(object().getComponent<engine::RigidBody>());
    if (BaseViews.empty()) {
        if (auto* r = object().getComponentInChildren<engine::Renderer>()) BaseViews.push_back(engine::Handle<engine::Renderer>(r));
    }
    // Asked every half second: headless runs then keep these renderers' answers.
    for (const auto& r : BaseViews)
        if (r) r->watchVisibility();
    if (_RB && COM) {
        _RB->setCenterOfMass(COM->transform().localPosition());
    } else if (!COM) {
        engine::log::warning(engine::str("[", object().name(), "] VehicleController without COM: the body's own centre of mass stays"));
    }
    if (!_RB) engine::log::error(engine::str("[", object().name(), "] VehicleController without Rigidbody"));

    // Measured with the vehicle unrotated, so the size runs along its own axes.
    engine::Transform& t = transform();
    const glm::quat rotation = t.rotation();
    // World bounds are axis-aligned: a 4 x 2 m vehicle turned by 45 degrees would measure about
    // 4.24 m both ways. The old rotation is put back at the end, so nothing in between may return
    // early.
    t.setRotation(glm::quat(1, 0, 0, 0));
    const auto renderers = object().getComponentsInChildren<engine::MeshRenderer>();
    bool any = false;
    engine::Bounds b{};
    for (auto* r : renderers) {
        const auto wb = r->worldBounds();
        if (!wb) continue;
        // The first box replaces b instead of being merged, which keeps the default-constructed
        // value out of the union.
        if (!any) b = *wb;
        else b.encapsulate(*wb);
        any = true;
    }
    if (any) {
        // Converted while the vehicle is still unrotated, the pose it was measured in; after the
        // rotation is restored the result would be a different local point.
        b.center = t.inverseTransformPoint(b.center);
    } else {
        engine::log::warning(engine::str("[", object().name(), "] VehicleController without mesh renderers: its size is 0"));
    }
    _Bounds = b;
    const glm::vec3 size = b.size();
    _Size = std::max({size.x, size.y, size.z});
    t.setRotation(rotation);
}

void VehicleController::onFixedStep() {
    if (!_RB) return;
    const glm::vec3 v = _RB->velocity();
    _CurrentSpeed = glm::length(v);
    const glm::vec3 flatVelocity = foundation::VectorExtentions::ZeroHeight(v);
    const glm::vec3 flatForward = foundation::VectorExtentions::ZeroHeight(transform().forward());
    // A vehicle at rest or falling straight down has no flat direction to compare, so its angle is
    // 0.
    _VelocityAngle = glm::length(flatVelocity) > 0 ? engine::signedAngle(flatForward, flatVelocity, glm::vec3(0, 1, 0)) : 0.0f;

    engine::Transform& t = transform();
    if (t.position().y < WorldLimits::CurrentKillHeight()) {
        if (_LastGroundedPlace) {
            ResetVehicle();
        } else if (!_ReportedLost) {
            // Set once and not cleared here, so the warning does not repeat at each step of the
            // fall.
            _ReportedLost = true;
            engine::log::warning(engine::str("[", object().name(),
                                             "] fell below the kill height without ever standing on the ground: nowhere to put it back"));
        }
        // Leaving here keeps a place below the kill height from being remembered.
        return;
    }
    if (AllWheelsOnStaticGround()) _LastGroundedPlace = GroundedPlace{t.position(), t.rotation()};
}

bool VehicleController::AllWheelsOnStaticGround() const {
    // Lost wheels do not count; a place on a moving body is no place to come back to.
    int onGround = 0;
    for (const auto& w : Wheels) {
        if (!w || w->IsDead()) continue;
        engine::WheelHit hit;
        const engine::WheelCollider* collider = w->WheelCollider();
        // One wheel that fails is enough to refuse the place; the previous good one then stays
        // remembered.
        if (!w->IsGrounded() || !collider || !collider->getGroundHit(hit) || !hit.collider ||
            hit.collider->attachedRigidbody())
            return false;
        // The contacts are those of the last physics step: a vehicle moved since
        // (put somewhere by game code) is not standing where it is now.
        const glm::vec3 top = collider->transform().transformPoint(collider->center);
        // Half a metre of slack on top of full reach: 0.2 m of suspension and a 0.3 m radius
        // accept up to 1 m.
        if (glm::distance(top, hit.point) > collider->suspensionDistance + collider->radius + 0.5f) return false;
        ++onGround;
    }
    // A vehicle without wheels, or with all of them lost, has no grounded place.
    return onGround > 0;
}

bool VehicleController::AboveTheVoid() {
    engine::Transform& t = transform();
    // Below the kill height counts as void even if there is ground further down.
    if (t.position().y < WorldLimits::CurrentKillHeight()) return true;
    // From inside the body, which a ray starting there does not hit.
    return !FindStaticGroundBelow(scene(), t.transformPoint(_Bounds.center));
}

float VehicleController::SpeedInHour() const {
    const auto* gs = foundation::B::GameSettings();
    const bool miles = gs && gs->EnumMeasurementSystem == foundation::MeasurementSystem::Mile;
    return _CurrentSpeed * (miles ? foundation::C::MPHMult : foundation::C::KPHMult);
}

int VehicleController::VehicleDirection() const {
    if (_CurrentSpeed < 1) return 0;
    // Exactly 90 degrees counts as backward; 5 m/s at 120 degrees gives -1.
    return std::fabs(_VelocityAngle) < 90 ? 1 : -1;
}

bool VehicleController::VehicleIsGrounded() const {
    for (const auto& w : Wheels)
        if (w && w->IsGrounded()) return true;
    return false;
}

bool VehicleController::VehicleIsVisible() {
    const float now = engine::Time::time();
    // Asked at 10.0 s, the answer is reused up to and including 10.5 s. Wheel::onFrame relies on
    // it, so wheel models may start to follow that much late.
    if (now - LastCheckVisibleTime <= 0.5f) return _VehicleIsVisible;
    _VehicleIsVisible = false;
    for (const auto& r : BaseViews)
        if (r && r->isVisible()) _VehicleIsVisible = true;
    LastCheckVisibleTime = now;
    return _VehicleIsVisible;
}

void VehicleController::ResetVehicle() {
    if (_RB) {
        // Cleared first, so the vehicle does not carry its fall or spin into the new place.
        _RB->setVelocity(glm::vec3(0.0f));
        _RB->setAngularVelocity(glm::vec3(0.0f));
    }
    engine::Transform& t = transform();
    if (_LastGroundedPlace && AboveTheVoid()) {
        t.setPositionAndRotation(_LastGroundedPlace->RespawnPosition(_Size), _LastGroundedPlace->RespawnRotation());
    } else {
        // Only the heading is kept; pitch and roll are dropped, which turns an overturned vehicle
        // upright.
        const float yaw = t.eulerAngles().y;
        t.setPosition(t.position() + glm::vec3(0, 2, 0));
        t.setRotation(engine::eulerToQuat({0, yaw, 0}));
    }
    // Raised after the move, so listeners find the vehicle in its new pose.
    foundation::SafeInvoke(ResetVehicleAction);
}

void VehicleController::onCollisionEnter(const engine::Collision& collision) {
    foundation::SafeInvoke(CollisionAction, this, collision);
}

void VehicleController::onCollisionStay(const engine::Collision& collision) {
    foundation::SafeInvoke(CollisionStayAction, this, collision);
}

}  // namespace vehicle
