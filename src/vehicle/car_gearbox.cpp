// Gear changes by command and the automatic gearbox, which also chooses
// neutral, first and reverse from the pedals.

#include "engine/core/time.h"
#include "engine/math/math.h"
#include "vehicle/car_controller.h"
#include "vehicle/wheel.h"

namespace vehicle {

void CarController::NextGear() {
    // A change in progress refuses further ones, whether they come from a command or from the
    // automatic gearbox.
    if (ChangeGearTimer > 0) return;
    if (_CurrentGear < ForwardGearCount()) {
        SetCurrentGear(_CurrentGear + 1);
        ChangeGearTimer = Gearbox.ChangeUpGearTime;
        PlayBackfireWithProbability();
    }
}

void CarController::PrevGear() {
    if (ChangeGearTimer > 0) return;
    // From neutral this reaches reverse (-1), the lowest gear, where further calls do nothing.
    if (_CurrentGear >= 0) {
        SetCurrentGear(_CurrentGear - 1);
        ChangeGearTimer = Gearbox.ChangeDownGearTime;
    }
}

void CarController::FixedUpdateGearbox() {
    // The timer runs for a manual gearbox too, since it also blocks commands and cuts torque.
    if (ChangeGearTimer > 0) ChangeGearTimer -= engine::Time::fixedDeltaTime();
    if (ChangeGearTimer > 0 || !Gearbox.AutomaticGearBox) return;

    bool blocked = false, grounded = false;
    float sum = 0;
    for (const auto& w : _DriveWheels) {
        if (!w) continue;
        // One slipping wheel is enough to hold back an upshift, because wheelspin raises engine
        // speed without matching road speed.
        blocked = blocked || w->CurrentForwardSlip() > Gearbox.MaxForwardSlipToBlockChangeGear;
        grounded = grounded || w->IsGrounded();
        sum += w->RPM();
    }
    const int dir = sum >= 0 ? 1 : -1;
    const int n = ForwardGearCount();

    if (grounded && !blocked && _EngineRPM > Engine.RPMToNextGear && _CurrentGear >= 0 && _CurrentGear < n) {
        NextGear();
    } else if (_CurrentGear >= 1) {
        if (_CurrentGear > 1 || _EngineRPM + 10 <= Engine.MinRPM) {
            const float current = CurrentGearRatio();
            // The table is offset by one, so the current gear number is the index of the gear
            // below.
            const float lower = _AllGearsRatio[static_cast<std::size_t>(_CurrentGear)];
            // Estimates engine speed after a downshift: 2500 rpm at ratio 8 becomes 3750 at ratio
            // 12. With a difference of 500 that is 4250, so an upshift point of 5000 allows the
            // change.
            const float predicted = (current != 0 ? _EngineRPM / current * lower : 0.0f) + Engine.RPMToPrevGearDiff;
            if (Engine.RPMToNextGear > predicted) PrevGear();
        }
    }

    // Pedal and standstill rules set the gear directly: no timer, no backfire.
    const int g = _CurrentGear;
    if (g == 0) {
        // The brake is tested first, so both pedals pressed in neutral select reverse.
        if (_CurrentBrake > 0) {
            SetCurrentGear(-1);
            return;
        }
        if (_CurrentAcceleration > 0) {
            SetCurrentGear(1);
            return;
        }
        if (VehicleDirection() != 0) return;
    } else if (!(g < 0 && dir > 0)) {
        if (VehicleDirection() != 0) return;
    }
    if (engine::approximately(_CurrentAcceleration, 0.0f)) SetCurrentGear(0);
}

}  // namespace vehicle
