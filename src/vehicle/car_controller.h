#pragma once
// The drivetrain of a car. At every fixed step it reads its driver's five
// control values, runs the engine model (engine speed that follows the wheels or
// revs freely, a rev limiter with backfires, a turbo, a boost reserve), delivers
// torque through the current gear to the drive wheels, applies the brakes, lets
// the gearbox shift and steers with its assists.
//
// Step order: body (speed, velocity angle); engine; torque delivery, then the
// gearbox; brakes; steering; the steering-wheel model.

#include <vector>

#include "engine/core/event.h"
#include "engine/core/layer_mask.h"
#include "vehicle/car_config.h"
#include "vehicle/car_control.h"
#include "vehicle/towable_vehicle.h"
#include "vehicle/vehicle_controller.h"

namespace damage {
class DamageableObject;
}

namespace vehicle {

class CarController : public VehicleController {
    SANDBOX_COMPONENT(CarController)
public:
    // Trailer hitch. A hitch trigger (a trigger collider on a layer of the mask,
    // on the trailer's rigid body) entering one of the car's triggers puts that
    // trailer in reach; the command hitches it at TrailerConnectorPosition.
    engine::LayerMask TrailerConnectorMask;
    engine::Handle<engine::SceneObject> TrailerConnectorPosition;  // the car's hitch point, a child of the root
    engine::Event<> OnConnectTrailer;  // after every hitch and release
    TowableVehicle* ConnectedTrailer() const { return _ConnectedTrailer.get(); }
    TowableVehicle* NearestTrailer() const { return _NearestTrailer.get(); }
    // Connects the trailer in reach, or releases the one in tow; nothing (and no
    // event) when there is neither.
    virtual void TryConnectDisconnectTrailer();

    // Steering-wheel model.
    float SteerWheelMaxAngle = 0;                   // degrees of model turn at full steer
    engine::Handle<engine::SceneObject> SteerWheel;
    float SteerWheelStartXAngle = 0;

    // Driver.
    ICarControl* CarControl() const { return _CarControl.get(); }
    void SetCarControl(ICarControl* driver) { _CarControl = engine::Handle<ICarControl>(driver); }

    // Engine.
    EngineConfig Engine;
    engine::Handle<damage::DamageableObject> EngineDamageableObject;
    engine::Event<> BackFireAction;
    float EngineRPM() const { return _EngineRPM; }
    float TargetRPM() const { return _TargetRPM; }
    float EngineLoad() const { return _EngineLoad; }  // -1..1
    float MaxRPM() const { return Engine.MaxRPM; }
    float MinRPM() const { return Engine.MinRPM; }
    float MaxMotorTorque() const { return _MaxMotorTorque; }  // per drive wheel
    float CutOffTimer = 0;
    bool InCutOff = false;
    float CurrentAcceleration() const { return _CurrentAcceleration; }
    float CurrentTurbo() const { return _CurrentTurbo; }
    float CurrentBrake() const { return _CurrentBrake; }
    float BoostAmount() const { return _BoostAmount; }
    bool InBoost() const { return _InBoost; }
    bool InHandBrake() const { return _CarControl ? _CarControl->HandBrake() : false; }
    float HorizontalControl() const { return _CarControl ? _CarControl->Horizontal() : 0.0f; }
    float EngineHealth() const;
    float CurrentMotorTorque() const;  // torque factor from the curve, turbo and boost
    void PlayBackfireWithProbability();
    void PlayBackfireWithProbability(float probability);

    // Steering.
    SteerConfig Steer;
    float PrevSteerAngle = 0, CurrentSteerAngle = 0;  // degrees
    const std::vector<engine::Handle<Wheel>>& SteeringWheels() const { return _SteeringWheels; }

    // Gearbox.
    GearboxConfig Gearbox;
    engine::Event<int> OnChangeGearAction;  // new gear: -1 reverse, 0 neutral, 1..n
    int CurrentGear() const { return _CurrentGear; }
    void SetCurrentGear(int gear);
    int CurrentGearIndex() const { return _CurrentGear + 1; }
    bool InChangeGear() const { return ChangeGearTimer > 0; }
    float ChangeGearTimer = 0;
    const std::vector<float>& AllGearsRatio() const { return _AllGearsRatio; }
    const std::vector<engine::Handle<Wheel>>& DriveWheels() const { return _DriveWheels; }
    int ForwardGearCount() const { return static_cast<int>(Gearbox.GearsRatio.size()); }
    // Overall ratio of the current gear (negative in reverse, 0 in neutral or without a table).
    float CurrentGearRatio() const;
    void NextGear();
    void PrevGear();

    // The steps, in the order the fixed step runs them.
    void FixedUpdateEngine();
    void FixedUpdateTransmition();
    void FixedUpdateBrakeLogic();
    void FixedUpdateSteering();
    void HelpAngularVelocity();
    void UpdateSteerWheel();

    // Drive torque of one wheel after the wheel speed limit: a wheel turning the
    // way the gear drives faster than (engine rpm + 400) / |ratio| gets a torque
    // against its rotation that grows with the excess.
    static float LimitedWheelTorque(float torque, float engineRpm, float ratio, float wheelRpm);

    void ResetVehicle() override;
    void onCreate() override;
    void onFixedStep() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    void reflect(engine::Fields& f) override;

private:
    void AwakeTransmition();
    void AwakeEngine();
    void AwakeSteering();
    void FixedUpdateTorque();
    void FixedUpdateGearbox();

    engine::Handle<ICarControl> _CarControl;
    engine::Handle<TowableVehicle> _ConnectedTrailer;
    engine::Handle<TowableVehicle> _NearestTrailer;
    float _EngineRPM = 0, _TargetRPM = 0, _EngineLoad = 0;
    float _MaxMotorTorque = 0;
    float _CurrentAcceleration = 0, _CurrentTurbo = 0, _CurrentBrake = 0;
    float _BoostAmount = 0;
    bool _InBoost = false;
    int _CurrentGear = 0;
    std::vector<float> _AllGearsRatio;
    std::vector<engine::Handle<Wheel>> _DriveWheels;
    std::vector<engine::Handle<Wheel>> _SteeringWheels;
};

}  // namespace vehicle
