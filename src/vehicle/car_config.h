#pragma once
// Tuning records of a car: engine, gearbox and steering. Defaults are the
// constructor values; curves and gear ratios come from the car's data.

#include <vector>

#include "engine/core/animation_curve.h"
#include "engine/core/reflection.h"

namespace vehicle {

struct EngineConfig {
    float MaxMotorTorque = 150;             // N m peak, shared by the drive wheels, times the gear ratio
    engine::AnimationCurve MotorTorqueFromRpmCurve;  // torque factor over EngineRPM / 1000
    float MaxRPM = 7000;                    // upper limit of the target speed
    float MinRPM = 700;                     // idle
    float RPMEngineToRPMWheelsFast = 15;    // per second: pulling up, and falling during a cut
    float RPMEngineToRPMWheelsSlow = 4;     // per second: every other case
    float CutOffRPM = 6800;                 // the rev limiter cuts here
    float TargetCutOffRPM = 6400;           // and pulls down to this
    float CutOffTime = 0.1f;                // seconds of a cut
    bool EnableTurbo = false;
    float TurboIncreaseSpeed = 3;
    float TurboDecreaseSpeed = 10;
    float TurboAdditionalTorque = 0.2f;     // extra torque share at full pressure
    bool EnableBoost = false;
    float BoostAmount = 2;                  // seconds of reserve
    float BoostAdditionalPower = 1;         // extra torque share while boosting (1 doubles)
    float ProbabilityBackfire = 0.2f;       // at each cut and each upshift
    float RPMToNextGear = 6500;             // automatic upshift speed
    float RPMToPrevGearDiff = 500;          // automatic downshift margin

    void reflect(engine::Fields& f);
};

struct GearboxConfig {
    float ChangeUpGearTime = 0.3f;
    float ChangeDownGearTime = 0.2f;
    bool AutomaticGearBox = true;
    float MaxForwardSlipToBlockChangeGear = 0.5f;
    std::vector<float> GearsRatio;  // forward gears, first gear first
    float MainRatio = 0;            // final drive
    float ReversGearRatio = 0;      // positive

    void reflect(engine::Fields& f);
};

struct SteerConfig {
    float MaxSteerAngle = 25;                           // degrees, before each wheel's share
    bool EnableSteerLimit = true;
    engine::AnimationCurve SteerLimitCurve;             // 0..1 over speed (m/s)
    engine::AnimationCurve SteerChangeSpeedToVelocity;  // degrees per second over |velocity angle - steer angle|
    engine::AnimationCurve SteerChangeSpeedFromVelocity;
    float MaxVelocityAngleForHelp = 120;                // degrees
    float MinSpeedForHelp = 1.5f;                       // m/s
    float HelpDriftIntensity = 0.8f;                    // counter-steer per degree of velocity angle
    engine::AnimationCurve HandBrakeAngularHelpCurve;   // yaw rate for the spin assist and the hand-brake boost
    engine::AnimationCurve AngularHelperCurve;          // yaw nudge strength over |velocity angle|
    engine::AnimationCurve PositiveChangeIntensity;     // over |yaw rate|, input agreeing with the rotation
    engine::AnimationCurve OppositeChangeIntensity;     // over |yaw rate|, input against it

    void reflect(engine::Fields& f);
};

}  // namespace vehicle
