/*
 * Connects a wheel collider with the vehicle, the ground and the visual model. Each fixed step
 * reads the contact, smooths the slips, grades them, adopts the grip of the ground and moves the
 * temperature; each frame copies the collider's pose to the model. The torque, brake and steering
 * setters write straight to the collider. Damage bends the model, and death turns the wheel into a
 * free body.
 */
#include "vehicle/wheel.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigid_body.h"
#include "foundation/extensions.h"
#include "foundation/game_controller_base.h"
#include "vehicle/ground_detection.h"
#include "vehicle/vehicle_controller.h"

namespace vehicle {

using foundation::MathExtentions;

void Wheel::reflect(engine::Fields& f) {
    MoveableDO::reflect(f);
    f("SteerPercent", SteerPercent);
    f("DriveWheel", DriveWheel);
    f("MaxBrakeTorque", MaxBrakeTorque);
    f("HandBrakeWheel", HandBrakeWheel);
    f("HandBrakeTorque", HandBrakeTorque);
    f("WheelView", WheelView);
    f("BrakeSupport", BrakeSupport);
    f("MaxVisualDamageAngle", MaxVisualDamageAngle);
}

void Wheel::onCreate() {
    // A wheel outside a driving scene is a display model only.
    if (!foundation::GameControllerBase::IsDrivingScene()) {
        // Returns before any lookup, so the vehicle and collider handles stay empty; the methods
        // that use the collider check for that.
        setEnabled(false);
        return;
    }
    _Vehicle = engine::Handle<VehicleController>(object().getComponentInParent<VehicleController>());
    if (!_Vehicle) {
        engine::log::error("[Wheel] Parents without CarController");
        scene().destroy(*this);
        return;
    }
    _WheelCollider = engine::Handle<engine::WheelCollider>(object().getComponent<engine::WheelCollider>());
    if (_WheelCollider) _WheelCollider->configureSubsteps(40, 13, 8);
    else engine::log::error(engine::str("[", object().name(), "] Wheel without WheelCollider"));
    _LocalPositionOnAwake = transform().localPosition();
    InitDamageObject();
    // Damage turns these children and not WheelView itself, because onFrame overwrites WheelView's
    // rotation and would wipe out the wobble.
    ViewChilds.clear();
    if (WheelView)
        for (engine::Transform* c : WheelView->transform().children()) ViewChilds.emplace_back(&c->object());
    // The lambda captures this, so the subscription is held by the wheel itself.
    resetSubscription_ = _Vehicle->ResetVehicleAction.subscribe([this] { OnResetVehicle(); });
}

float Wheel::RPM() const { return _WheelCollider ? _WheelCollider->rpm() : 0.0f; }
float Wheel::Radius() const { return _WheelCollider ? _WheelCollider->radius : 0.0f; }
bool Wheel::IsGrounded() const { return !IsDead() && _WheelCollider && _WheelCollider->isGrounded(); }
bool Wheel::IsSteeringWheel() const { return !engine::approximately(SteerPercent, 0.0f); }
bool Wheel::HasForwardSlip() const {
    return _WheelCollider && _CurrentForwardSlip > _WheelCollider->forwardFriction.asymptoteSlip;
}
bool Wheel::HasSideSlip() const {
    return _WheelCollider && _CurrentSidewaysSlip > _WheelCollider->sidewaysFriction.asymptoteSlip;
}
GroundConfig* Wheel::DefaultGroundConfig() const { return GroundDetection::GetDefaultGroundConfig(); }

void Wheel::SetCurrentGroundConfig(GroundConfig* config) {
    // Called at each fixed step, mostly with the same config. A stiffness edited inside the
    // current config therefore reaches the collider only after a change to another one.
    if (config == _CurrentGroundConfig.get()) return;
    _CurrentGroundConfig = engine::Handle<GroundConfig>(config);
    // A null config leaves the last grip in place.
    if (config && _WheelCollider) {
        _WheelCollider->forwardFriction.stiffness = config->WheelStiffness;
        _WheelCollider->sidewaysFriction.stiffness = config->WheelStiffness;
    }
}

void Wheel::SetMotorTorque(float motorTorque, bool forceSetTroque) {
    // Other wheels ignore the call and keep the torque they had, unless it is forced.
    if ((DriveWheel || forceSetTroque) && _WheelCollider) _WheelCollider->motorTorque = motorTorque;
}

void Wheel::SetBrakeTorque(float brakeTorque) {
    // The factor is not clamped here: 0.5 with a MaxBrakeTorque of 1500 gives 750 N m, and 2 would
    // give 3000.
    if (_WheelCollider) _WheelCollider->brakeTorque = MaxBrakeTorque * brakeTorque;
}

void Wheel::SetHandBrake(bool handBrake) {
    // Writes the same collider field as SetBrakeTorque, so the later call wins. A released hand
    // brake, or a wheel without one, sets the torque to 0 and so also removes the foot brake.
    if (_WheelCollider) _WheelCollider->brakeTorque = (HandBrakeWheel && handBrake) ? HandBrakeTorqueOrMax() : 0.0f;
}

void Wheel::SetSteerAngle(float steerAngle) {
    // A SteerPercent of -0.2 turns 30 degrees into -6.
    if (IsSteeringWheel() && _WheelCollider) _WheelCollider->steerAngle = SteerPercent * steerAngle;
}

float Wheel::NormalizedSlip(float forwardSlip, float sidewaysSlip, const engine::WheelFrictionCurve& F,
                            const engine::WheelFrictionCurve& S) {
    // The forward ramp runs from extremum to asymptote: with 0.4 and 0.8, a slip of 0.6 gives 0.5.
    // The span check also keeps the division away from zero.
    const float fwdSpan = F.asymptoteSlip - F.extremumSlip;
    const float fwd = fwdSpan > 0 ? MathExtentions::Clamp((forwardSlip - F.extremumSlip) / fwdSpan)
                                  : (forwardSlip >= F.extremumSlip ? 1.0f : 0.0f);
    // The sideways ramp starts at the asymptote slip and is as wide as the curve's fall.
    const float sideSpan = S.asymptoteSlip - S.extremumSlip;
    // With an extremum of 0.2 and an asymptote of 0.5, a sideways slip of 0.65 gives 0.5 and one
    // of 0.8 gives the full 1.
    const float side = sideSpan > 0 ? MathExtentions::Clamp((sidewaysSlip - S.asymptoteSlip) / sideSpan)
                                    : (sidewaysSlip >= S.asymptoteSlip ? 1.0f : 0.0f);
    return fwd > side ? fwd : side;
}

void Wheel::onFixedStep() {
    if (!_WheelCollider) return;
    GroundConfig* config = nullptr;
    float targetTemperature = 0;
    if (_WheelCollider->getGroundHit(_Hit)) {
        // Averaging with the previous value halves the remaining gap each step: a steady slip of
        // 0.8 reads 0.4, 0.6, 0.7 and so on. The sign is dropped, so braking and spinning count
        // alike.
        _CurrentForwardSlip = (_CurrentForwardSlip + std::fabs(_Hit.forwardSlip)) * 0.5f;
        _CurrentSidewaysSlip = (_CurrentSidewaysSlip + std::fabs(_Hit.sidewaysSlip)) * 0.5f;
        _HitPoint = _Hit.point;
        _SlipNormalized = NormalizedSlip(_CurrentForwardSlip, _CurrentSidewaysSlip, _WheelCollider->forwardFriction,
                                         _WheelCollider->sidewaysFriction);
        IGroundEntity* entity = GroundDetection::GetGroundEntity(_Hit.collider ? &_Hit.collider->object() : nullptr);
        config = GroundDetection::GetDefaultGroundConfig();
        // Ground without an entity keeps the default config.
        if (entity) config = entity->GetGroundConfig(_Hit.point);
        // Tests the smoothed slips, so they must be updated before this.
        targetTemperature = (HasForwardSlip() || HasSideSlip()) ? 1.0f : 0.0f;
    } else {
        // In the air the slips drop to 0 at once, without smoothing; _HitPoint keeps the last
        // contact.
        _CurrentForwardSlip = _CurrentSidewaysSlip = _SlipNormalized = 0;
        config = GroundDetection::GetDefaultGroundConfig();
    }
    SetCurrentGroundConfig(config);
    // At 0.1 per second a cold tyre needs 10 s of sliding to reach 1, and as long to cool down.
    _WheelTemperature = engine::moveTowards(_WheelTemperature, targetTemperature,
                                            engine::Time::fixedDeltaTime() * TemperatureChangeSpeed);
}

void Wheel::onFrame() {
    // While the vehicle is off screen _Position and _Rotation are not refreshed either, so their
    // getters return the last visible pose.
    if (!_WheelCollider || !_Vehicle || !_Vehicle->VehicleIsVisible()) return;
    _WheelCollider->getWorldPose(_Position, _Rotation);
    if (WheelView) WheelView->transform().setPositionAndRotation(_Position, _Rotation);
    if (BrakeSupport) {
        BrakeSupport->transform().setPosition(_Position);
        BrakeSupport->transform().setLocalRotation(engine::angleAxis(_WheelCollider->steerAngle, glm::vec3(0, 1, 0)));
    }
}

void Wheel::OnResetVehicle() {
    // The slips are averages, so without this the values from before the reset would linger for
    // some steps. The temperature is kept.
    _CurrentForwardSlip = _CurrentSidewaysSlip = _SlipNormalized = 0;
    SetCurrentGroundConfig(GroundDetection::GetDefaultGroundConfig());
}

void Wheel::SetDamage(float damage) {
    // Clamped once, so the base class and the wobble work with the same amount.
    const float d = GetClampedDamage(damage);
    MoveableDO::SetDamage(d);
    // Hits keep bending the model, even of a dead wheel.
    const float degrees = InitHealth() > 0 ? MaxVisualDamageAngle * (d / InitHealth()) : 0.0f;
    const glm::quat wobble = engine::angleAxis(degrees, glm::vec3(0, 1, 0));
    for (const auto& child : ViewChilds)
        if (child) child->transform().setLocalRotation(child->transform().localRotation() * wobble);
}

void Wheel::DoDeath() {
    MoveableDO::DoDeath();
    // The disabled wheel no longer refreshes its contact, so stale slip and hit data are cleared
    // here.
    _CurrentForwardSlip = _CurrentSidewaysSlip = _SlipNormalized = 0;
    _Hit = engine::WheelHit{};
    setEnabled(false);
    if (_WheelCollider) _WheelCollider->setEnabled(false);
    // Detached before the body is added, so the new rigid body does not sit beneath the vehicle's
    // own.
    object().setParent(nullptr, true);
    if (WheelView)
        if (auto* mc = WheelView->getComponentInChildren<engine::MeshCollider>(true)) mc->setEnabled(true);
    auto* body = object().addComponent<engine::RigidBody>();
    // The loose wheel takes over the collider's mass, or 20 if there is no collider.
    body->setMass(_WheelCollider ? _WheelCollider->mass : 20.0f);
}

}  // namespace vehicle
