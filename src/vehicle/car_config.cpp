/*
 * Binds the engine, gearbox and steering tuning fields to the string keys by which reflection
 * knows them. The functions check no values, so relations between fields, such as TargetCutOffRPM
 * lying below CutOffRPM, are up to the data. A new field needs a line here to be reachable by key.
 */
#include "vehicle/car_config.h"

namespace vehicle {

void EngineConfig::reflect(engine::Fields& f) {
    f("MaxMotorTorque", MaxMotorTorque);
    f("MotorTorqueFromRpmCurve", MotorTorqueFromRpmCurve);
    f("MaxRPM", MaxRPM);
    f("MinRPM", MinRPM);
    f("RPMEngineToRPMWheelsFast", RPMEngineToRPMWheelsFast);
    f("RPMEngineToRPMWheelsSlow", RPMEngineToRPMWheelsSlow);
    f("CutOffRPM", CutOffRPM);
    f("TargetCutOffRPM", TargetCutOffRPM);
    f("CutOffTime", CutOffTime);
    f("EnableTurbo", EnableTurbo);
    f("TurboIncreaseSpeed", TurboIncreaseSpeed);
    f("TurboDecreaseSpeed", TurboDecreaseSpeed);
    f("TurboAdditionalTorque", TurboAdditionalTorque);
    f("EnableBoost", EnableBoost);
    f("BoostAmount", BoostAmount);
    f("BoostAdditionalPower", BoostAdditionalPower);
    f("ProbabilityBackfire", ProbabilityBackfire);
    f("RPMToNextGear", RPMToNextGear);
    // A margin in rpm, not an engine speed like RPMToNextGear above.
    f("RPMToPrevGearDiff", RPMToPrevGearDiff);
}

void GearboxConfig::reflect(engine::Fields& f) {
    f("ChangeUpGearTime", ChangeUpGearTime);
    f("ChangeDownGearTime", ChangeDownGearTime);
    f("AutomaticGearBox", AutomaticGearBox);
    f("MaxForwardSlipToBlockChangeGear", MaxForwardSlipToBlockChangeGear);
    // The list starts empty and the two ratios below start at 0, so a car's data has to supply all
    // three.
    f("GearsRatio", GearsRatio);
    f("MainRatio", MainRatio);
    // The key repeats the member's spelling, and data has to use the same one.
    f("ReversGearRatio", ReversGearRatio);
}

void SteerConfig::reflect(engine::Fields& f) {
    f("MaxSteerAngle", MaxSteerAngle);
    f("EnableSteerLimit", EnableSteerLimit);
    f("SteerLimitCurve", SteerLimitCurve);
    f("SteerChangeSpeedToVelocity", SteerChangeSpeedToVelocity);
    f("SteerChangeSpeedFromVelocity", SteerChangeSpeedFromVelocity);
    f("MaxVelocityAngleForHelp", MaxVelocityAngleForHelp);
    f("MinSpeedForHelp", MinSpeedForHelp);
    f("HelpDriftIntensity", HelpDriftIntensity);
    f("HandBrakeAngularHelpCurve", HandBrakeAngularHelpCurve);
    f("AngularHelperCurve", AngularHelperCurve);
    f("PositiveChangeIntensity", PositiveChangeIntensity);
    f("OppositeChangeIntensity", OppositeChangeIntensity);
}

}  // namespace vehicle
