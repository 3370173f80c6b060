#pragma once
// One wheel of a vehicle: wraps the wheel collider on the same object, takes the
// car's torque, brake and steering commands, measures smoothed slip and a tyre
// temperature, adopts the grip of the ground under it, moves its visual model,
// wobbles when hit and comes off when it dies.

#include <cmath>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "damage/damageable_object.h"
#include "engine/core/event.h"
#include "engine/physics/wheel_collider.h"
#include "vehicle/ground_config.h"

namespace vehicle {

class VehicleController;

class Wheel : public damage::MoveableDO {
    SANDBOX_COMPONENT(Wheel)
public:
    static constexpr float TemperatureChangeSpeed = 0.1f;  // temperature units per second

    float SteerPercent = 0;      // share of the car's steer angle; negative steers the other way
    bool DriveWheel = false;
    float MaxBrakeTorque = 0;    // N m at full brake (and under the hand brake, unless HandBrakeTorque is set)
    bool HandBrakeWheel = false;
    // N m under the hand brake; 0 uses MaxBrakeTorque. A lever works the rear
    // brakes much harder than the pedal may (the pedal's rear share must stay
    // below what the unloaded rear axle holds under hard braking).
    float HandBrakeTorque = 0;
    engine::Handle<engine::SceneObject> WheelView;     // the visual wheel
    engine::Handle<engine::SceneObject> BrakeSupport;  // follows position and steering, not spin
    float MaxVisualDamageAngle = 5;                    // degrees of wobble per full initial health of damage

    float CurrentForwardSlip() const { return _CurrentForwardSlip; }
    float CurrentSidewaysSlip() const { return _CurrentSidewaysSlip; }
    float SlipNormalized() const { return _SlipNormalized; }
    float WheelTemperature() const { return _WheelTemperature; }
    const glm::vec3& HitPoint() const { return _HitPoint; }
    bool StopEmitFX = false;
    const glm::vec3& LocalPositionOnAwake() const { return _LocalPositionOnAwake; }
    const glm::vec3& Position() const { return _Position; }
    const glm::quat& Rotation() const { return _Rotation; }
    VehicleController* Vehicle() const { return _Vehicle.get(); }
    engine::WheelCollider* WheelCollider() const { return _WheelCollider.get(); }

    float RPM() const;
    float Radius() const;
    bool IsGrounded() const;
    bool IsSteeringWheel() const;
    float CurrentMaxSlip() const { return std::max(_CurrentForwardSlip, _CurrentSidewaysSlip); }
    bool HasForwardSlip() const;
    bool HasSideSlip() const;
    engine::WheelHit GetHit() const { return _Hit; }
    GroundConfig* CurrentGroundConfig() const { return _CurrentGroundConfig.get(); }
    void SetCurrentGroundConfig(GroundConfig* config);
    GroundConfig* DefaultGroundConfig() const;

    void SetMotorTorque(float motorTorque, bool forceSetTroque = false);
    void SetBrakeTorque(float brakeTorque);  // 0..1 of MaxBrakeTorque
    void SetHandBrake(bool handBrake);
    // The torque the hand brake applies: HandBrakeTorque when it is a positive number, else MaxBrakeTorque.
    float HandBrakeTorqueOrMax() const {
        return std::isfinite(HandBrakeTorque) && HandBrakeTorque > 0 ? HandBrakeTorque : MaxBrakeTorque;
    }
    void SetSteerAngle(float steerAngle);    // degrees, before SteerPercent

    // How far the smoothed slips are into sliding, 0..1 (the larger of the two
    // ramps). A curve whose asymptote slip is not above its extremum slip makes
    // its ramp a step at that slip.
    static float NormalizedSlip(float forwardSlip, float sidewaysSlip, const engine::WheelFrictionCurve& forward,
                                const engine::WheelFrictionCurve& sideways);

    void onCreate() override;
    void onFixedStep() override;
    void onFrame() override;
    void SetDamage(float damage) override;
    void DoDeath() override;
    void reflect(engine::Fields& f) override;

private:
    void OnResetVehicle();

    float _CurrentForwardSlip = 0;
    float _CurrentSidewaysSlip = 0;
    float _SlipNormalized = 0;
    float _WheelTemperature = 0;
    glm::vec3 _HitPoint{0.0f};
    glm::vec3 _LocalPositionOnAwake{0.0f};
    engine::Handle<GroundConfig> _CurrentGroundConfig;
    std::vector<engine::Handle<engine::SceneObject>> ViewChilds;
    engine::Handle<engine::WheelCollider> _WheelCollider;
    glm::vec3 _Position{0.0f};
    glm::quat _Rotation{1, 0, 0, 0};
    engine::Handle<VehicleController> _Vehicle;
    engine::WheelHit _Hit{};
    engine::Subscription resetSubscription_;
};

}  // namespace vehicle
