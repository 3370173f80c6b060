/*
 * Prepares a car's derived tables at creation and runs its fixed step, along with the trailer
 * hitch, the gear setter and the reset. In each step the engine part sets the acceleration, brake
 * and engine speed that the torque, gearbox, brake and steering parts then read. The
 * steering-wheel model comes last because it shows the angle just computed.
 */
#include "vehicle/car_controller.h"

#include "damage/damageable_object.h"
#include "engine/core/random.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "foundation/extensions.h"
#include "vehicle/wheel.h"

namespace vehicle {

void CarController::reflect(engine::Fields& f) {
    VehicleController::reflect(f);
    f("TrailerConnectorMask", TrailerConnectorMask);
    f("TrailerConnectorPosition", TrailerConnectorPosition);
    f("SteerWheelMaxAngle", SteerWheelMaxAngle);
    f("SteerWheel", SteerWheel);
    f("Engine", Engine);
    f("EngineDamageableObject", EngineDamageableObject);
    f("Steer", Steer);
    f("Gearbox", Gearbox);
}

void CarController::onCreate() {
    VehicleController::onCreate();
    // A driver assigned before creation is kept; otherwise a control component on the car's own
    // object is used.
    if (!_CarControl) SetCarControl(object().getComponent<ICarControl>());
    // The drive-wheel list must be filled first, because AwakeEngine divides the engine torque by
    // its size.
    AwakeTransmition();
    AwakeEngine();
    AwakeSteering();
    // The starting tilt is kept because UpdateSteerWheel overwrites the whole local rotation.
    if (SteerWheel) SteerWheelStartXAngle = SteerWheel->transform().localEulerAngles().x;
}

void CarController::AwakeTransmition() {
    _AllGearsRatio.clear();
    // The table is indexed by gear + 1, with reverse stored as a negative ratio. A main ratio of
    // 4, a reverse ratio of 3 and gears {3, 2} give {-12, 0, 12, 8}.
    _AllGearsRatio.push_back(-(Gearbox.ReversGearRatio * Gearbox.MainRatio));
    _AllGearsRatio.push_back(0.0f);
    for (float r : Gearbox.GearsRatio) _AllGearsRatio.push_back(r * Gearbox.MainRatio);
    _DriveWheels.clear();
    for (const auto& w : Wheels)
        if (w && w->DriveWheel) _DriveWheels.push_back(w);
}

void CarController::AwakeEngine() {
    // A car without drive wheels has no torque to share (rather than dividing by 0).
    _MaxMotorTorque = _DriveWheels.empty() ? 0.0f : Engine.MaxMotorTorque / static_cast<float>(_DriveWheels.size());
    _BoostAmount = Engine.BoostAmount;
}

void CarController::AwakeSteering() {
    _SteeringWheels.clear();
    for (const auto& w : Wheels)
        if (w && w->IsSteeringWheel()) _SteeringWheels.push_back(w);
}

void CarController::onFixedStep() {
    VehicleController::onFixedStep();
    FixedUpdateEngine();
    FixedUpdateTransmition();
    FixedUpdateBrakeLogic();
    FixedUpdateSteering();
    UpdateSteerWheel();
}

float CarController::EngineHealth() const {
    return EngineDamageableObject ? EngineDamageableObject->HealthPercent() : 1.0f;
}

void CarController::PlayBackfireWithProbability() { PlayBackfireWithProbability(Engine.ProbabilityBackfire); }

void CarController::PlayBackfireWithProbability(float probability) {
    if (engine::globalRandom().range(0.0f, 1.0f) <= probability) foundation::SafeInvoke(BackFireAction);
}

void CarController::SetCurrentGear(int gear) {
    // Setting the gear already engaged raises no event, so the automatic gearbox may ask for
    // neutral at every step.
    if (gear == _CurrentGear) return;
    _CurrentGear = gear;
    foundation::SafeInvoke(OnChangeGearAction, gear);
}

void CarController::ResetVehicle() {
    VehicleController::ResetVehicle();
    _EngineRPM = Engine.MinRPM;
    SetCurrentGear(0);
}

void CarController::TryConnectDisconnectTrailer() {
    if (!_ConnectedTrailer && !_NearestTrailer) return;
    if (TowableVehicle* towed = _ConnectedTrailer.get()) {
        // The handle is cleared before the trailer is told, but the trailer stays in reach, so the
        // next command can hitch it again.
        _ConnectedTrailer.reset();
        towed->ConnectVehicle(nullptr);
    } else {
        _ConnectedTrailer = _NearestTrailer;
        _NearestTrailer->ConnectVehicle(this);
    }
    foundation::SafeInvoke(OnConnectTrailer);
}

void CarController::onTriggerEnter(engine::Collider& other) {
    if (!TrailerConnectorMask.contains(other.object().layer())) return;
    engine::RigidBody* body = other.attachedRigidbody();
    if (!body) return;
    // A hitch trigger on a body without a trailer leaves nothing in reach.
    _NearestTrailer = engine::Handle<TowableVehicle>(body->object().getComponent<TowableVehicle>());
}

void CarController::onTriggerExit(engine::Collider& other) {
    // While towing, the trailer stays the one in reach, so the command releases it.
    if (_ConnectedTrailer) return;
    if (TrailerConnectorMask.contains(other.object().layer())) _NearestTrailer.reset();
}

void CarController::UpdateSteerWheel() {
    if (!SteerWheel) return;
    // With a maximum of 30 degrees and SteerWheelMaxAngle 450, a steer angle of 15 turns the model
    // by 225. A zero maximum gives no turn instead of a division by 0.
    const float turn = engine::approximately(Steer.MaxSteerAngle, 0.0f)
                           ? 0.0f
                           : CurrentSteerAngle / Steer.MaxSteerAngle * SteerWheelMaxAngle;
    // The turn is applied first and the tilt second, so the model spins about its own tilted axis.
    SteerWheel->transform().setLocalRotation(engine::angleAxis(SteerWheelStartXAngle, glm::vec3(1, 0, 0)) *
                                             engine::angleAxis(turn, glm::vec3(0, 0, -1)));
}

}  // namespace vehicle
