// The engine model, the torque delivery and the brakes of a car.

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/math/math.h"
#include "foundation/extensions.h"
#include "vehicle/car_controller.h"
#include "vehicle/wheel.h"

namespace vehicle {

using foundation::MathExtentions;

float CarController::CurrentGearRatio() const {
    if (_AllGearsRatio.empty()) return 0.0f;
    // The clamp keeps an out-of-range gear inside the table: gear -1 reads entry 0, and a gear
    // above the last reads the last entry.
    const int index = std::clamp(_CurrentGear + 1, 0, static_cast<int>(_AllGearsRatio.size()) - 1);
    return _AllGearsRatio[static_cast<std::size_t>(index)];
}

float CarController::CurrentMotorTorque() const {
    // The curve is keyed in thousands of rpm, so 3500 rpm is looked up at 3.5.
    const float curve = Engine.MotorTorqueFromRpmCurve.evaluate(_EngineRPM * 0.001f);
    // A curve value of 0.8 with turbo at 0.5 and an additional torque of 0.4 gives 0.8 * 1.2 =
    // 0.96 without boost.
    return curve * (_CurrentTurbo * Engine.TurboAdditionalTorque + 1) * (_InBoost ? Engine.BoostAdditionalPower + 1 : 1.0f);
}

void CarController::FixedUpdateEngine() {
    const float dt = engine::Time::fixedDeltaTime();
    // 1. Controls; the automatic gearbox in reverse swaps the pedals.
    if (!_CarControl) {
        _CurrentAcceleration = 0;
        _CurrentBrake = 0;
    } else if (Gearbox.AutomaticGearBox && _CurrentGear < 0) {
        // The brake pedal now drives the car backwards, since the negative reverse ratio turns
        // positive acceleration into negative torque.
        _CurrentAcceleration = _CarControl->BrakeReverse();
        _CurrentBrake = _CarControl->Acceleration();
    } else {
        _CurrentAcceleration = _CarControl->Acceleration();
        _CurrentBrake = _CarControl->BrakeReverse();
    }
    // Scaling here, before anything reads the value, lets engine damage weaken engine load, turbo
    // and wheel torque alike.
    _CurrentAcceleration *= EngineHealth();

    // 2. A cut in progress pulls the engine down.
    if (InCutOff) {
        if (CutOffTimer > 0) {
            CutOffTimer -= dt;
            _EngineRPM = engine::lerp(_EngineRPM, Engine.TargetCutOffRPM, Engine.RPMEngineToRPMWheelsFast * dt);
        } else {
            // Clearing the flag here lets part 4 resume in this same step, starting from the
            // cut-off target speed.
            InCutOff = false;
            _EngineRPM = Engine.TargetCutOffRPM;
        }
    }

    // 3. Speed of the live drive wheels.
    float sum = 0;
    int count = 0;
    for (const auto& w : _DriveWheels) {
        // Skipped wheels count in neither the sum nor the divisor, so a missing or disabled wheel
        // does not drag the average down.
        if (!w || !w->enabled()) continue;
        sum += w->RPM();
        ++count;
    }
    const float average = count > 0 ? sum / static_cast<float>(count) : Engine.MinRPM;

    // 4. Engine speed: coupled to the wheels, or revving freely.
    _EngineLoad = 0;
    if (!InCutOff) {
        const float ratio = CurrentGearRatio();
        // The product is positive when the wheels turn the way the gear drives. An average of 500
        // rpm at ratio 8 then asks for 4000 engine rpm.
        if (average * static_cast<float>(_CurrentGear) > 0 || InHandBrake()) {
            _TargetRPM = std::fabs(average) * std::fabs(ratio);
        } else {
            // At full acceleration the target stays 1000 rpm ahead, so the engine climbs until the
            // clamp stops it. At zero acceleration the clamp lifts the target to MinRPM.
            _TargetRPM = (_EngineRPM + 1000) * _CurrentAcceleration;
        }
        _TargetRPM = MathExtentions::Clamp(_TargetRPM, Engine.MinRPM, Engine.MaxRPM);
        const float rate = (std::fabs(_CurrentAcceleration) > 0.1f && _EngineRPM < _TargetRPM) ? Engine.RPMEngineToRPMWheelsFast
                                                                                               : Engine.RPMEngineToRPMWheelsSlow;
        // Load must be taken before the engine speed moves toward its target. A gap of 150 rpm at
        // full acceleration gives 0.5, and gaps beyond 300 count as 300.
        _EngineLoad = MathExtentions::Clamp(_TargetRPM - _EngineRPM, -300.0f, 300.0f) / 300.0f * _CurrentAcceleration;
        _EngineRPM = engine::lerp(_EngineRPM, _TargetRPM, rate * dt);
    }

    // 5. Rev limiter, tested at every step.
    if (_EngineRPM >= Engine.CutOffRPM) {
        PlayBackfireWithProbability();
        InCutOff = true;
        CutOffTimer = Engine.CutOffTime;
    }

    // 6. Turbo.
    if (Engine.EnableTurbo) {
        const float r = Engine.CutOffRPM > 0 ? MathExtentions::Clamp(_EngineRPM / Engine.CutOffRPM) : 0.0f;
        const float target = (ChangeGearTimer > 0 || _CurrentAcceleration < 0.2f) ? 0.0f : r;
        // The rise also scales with engine speed, so the turbo builds slowly at low revs, while
        // the fall has a constant rate.
        const float rate = target > _CurrentTurbo ? r * Engine.TurboIncreaseSpeed : Engine.TurboDecreaseSpeed;
        _CurrentTurbo = engine::lerp(_CurrentTurbo, target, rate * dt);
    }

    // 7. Boost, never refilled.
    if (Engine.EnableBoost && _CarControl && _CarControl->Boost()) {
        // The reserve is tested before it is reduced, so the step that empties it is still
        // boosted: 0.01 left with a step of 0.02 boosts once more and leaves 0.
        _InBoost = _BoostAmount > 0;
        if (_BoostAmount > 0) _BoostAmount = std::max(0.0f, _BoostAmount - dt);
    } else {
        _InBoost = false;
    }
}

float CarController::LimitedWheelTorque(float torque, float engineRpm, float ratio, float wheelRpm) {
    // The margin is only needed (and finite) when the ratio is not 0.
    if (ratio == 0) return torque;
    // This is the wheel speed that matches the engine. At 4000 rpm and ratio 8 the limit is 500
    // and the margin 50, so a wheel at 660 has q = 1.2 and gets -0.2 times the torque.
    const float limit = engineRpm / ratio;
    if (limit == 0 || limit * wheelRpm < 0) return torque;
    const float margin = std::fabs(400.0f / ratio);
    const float q = std::fabs(wheelRpm) / (margin + std::fabs(limit));
    return q >= 1 ? torque * (1 - q) : torque;
}

void CarController::FixedUpdateTorque() {
    if (engine::approximately(_CurrentAcceleration, 0.0f)) {
        for (const auto& w : _DriveWheels)
            if (w) w->SetMotorTorque(0, false);
        return;
    }
    const float ratio = CurrentGearRatio();
    // The ratio carries the direction of drive, and a gear change in progress cuts the torque to
    // zero.
    const float torque = ChangeGearTimer > 0 ? 0.0f : _CurrentAcceleration * CurrentMotorTorque() * _MaxMotorTorque * ratio;
    for (const auto& w : _DriveWheels)
        if (w) w->SetMotorTorque(LimitedWheelTorque(torque, _EngineRPM, ratio, w->RPM()), false);
}

void CarController::FixedUpdateTransmition() {
    // Torque goes out before the gearbox acts, so a gear chosen in this step reaches the wheels in
    // the next one.
    FixedUpdateTorque();
    FixedUpdateGearbox();
}

void CarController::FixedUpdateBrakeLogic() {
    if (InHandBrake()) {
        for (const auto& w : Wheels)
            if (w) w->SetHandBrake(true);
    } else if (_CurrentAcceleration > 0 && _CurrentBrake > 0) {
        // Both pedals: the driven wheels may spin while the others hold the car.
        for (const auto& w : Wheels)
            if (w) w->SetBrakeTorque(w->DriveWheel ? 0.0f : _CurrentBrake);
    } else {
        for (const auto& w : Wheels)
            if (w) w->SetBrakeTorque(_CurrentBrake);
    }
}

}  // namespace vehicle
