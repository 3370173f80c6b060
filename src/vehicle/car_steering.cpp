// Speed-dependent steering with the drift assist, the yaw nudge, the hand-brake
// yaw boost and the spin-on-the-spot assist.

#include <cmath>

#include "engine/core/time.h"
#include "engine/math/math.h"
#include "foundation/extensions.h"
#include "vehicle/car_controller.h"
#include "vehicle/wheel.h"

namespace vehicle {

using foundation::MathExtentions;

void CarController::FixedUpdateSteering() {
    const float va = VelocityAngle(), v = CurrentSpeed(), h = HorizontalControl();
    const float dt = engine::Time::fixedDeltaTime();
    bool help = false;
    float helpAngle = 0;

    if (std::fabs(va) > 0.001f && std::fabs(va) < Steer.MaxVelocityAngleForHelp && v > Steer.MinSpeedForHelp && _CurrentGear >= 1) {
        bool steeringGrounded = false;
        for (const auto& w : _SteeringWheels) steeringGrounded = steeringGrounded || (w && w->IsGrounded());
        if (steeringGrounded) HelpAngularVelocity();
        // Steers toward the direction of travel: a velocity angle of 20 with intensity 0.5 adds 10
        // degrees before the driver's input.
        helpAngle = MathExtentions::Clamp(va * Steer.HelpDriftIntensity, -Steer.MaxSteerAngle, Steer.MaxSteerAngle);
        help = true;
    } else if (v < Steer.MinSpeedForHelp && _CurrentAcceleration > 0 && _CurrentBrake > 0 && RB()) {
        glm::vec3 av = RB()->angularVelocity();
        // Only the yaw rate is replaced. Its sign follows the steering input, and no input sets it
        // to zero.
        av.y = Steer.HandBrakeAngularHelpCurve.evaluate(std::fabs(av.y)) * h * 5;
        RB()->setAngularVelocity(av);
    }

    const float limit = Steer.SteerLimitCurve.evaluate(v);
    // The speed limit on steering applies only when moving forward; otherwise the full angle is
    // available.
    const float factor = (Steer.EnableSteerLimit && VehicleDirection() > 0) ? limit : 1.0f;
    // With a maximum of 30, full input, a factor of 0.5 and 10 degrees of help, the target is 25.
    const float target = MathExtentions::Clamp(helpAngle + h * Steer.MaxSteerAngle * factor, -Steer.MaxSteerAngle, Steer.MaxSteerAngle);

    const float gap = std::fabs(va - CurrentSteerAngle);
    // True when the last step moved the angle toward the velocity angle without reaching it, as
    // with 12, then 10, and a velocity angle of 4.
    const bool towardVelocity = (PrevSteerAngle > CurrentSteerAngle && CurrentSteerAngle > va) ||
                                (PrevSteerAngle < CurrentSteerAngle && CurrentSteerAngle < va);
    const float rate = (help && !towardVelocity) ? Steer.SteerChangeSpeedFromVelocity.evaluate(gap)
                                                 : Steer.SteerChangeSpeedToVelocity.evaluate(gap);
    // The old angle must be stored before the move, or the next step could not tell which way the
    // steering was going.
    PrevSteerAngle = CurrentSteerAngle;
    // The limit curve scales the steering speed as well, even when EnableSteerLimit is off.
    CurrentSteerAngle = engine::moveTowards(CurrentSteerAngle, target, limit * rate * dt);
    for (const auto& w : _SteeringWheels)
        if (w) w->SetSteerAngle(CurrentSteerAngle);
}

void CarController::HelpAngularVelocity() {
    if (!RB()) return;
    const float va = VelocityAngle(), h = HorizontalControl(), v = CurrentSpeed();
    glm::vec3 av = RB()->angularVelocity();
    const float yaw = av.y;
    const float a = Steer.AngularHelperCurve.evaluate(std::fabs(va));
    // Steering with the present spin, or with no spin, uses one curve; countersteering uses the
    // other.
    const float c = h * yaw >= 0 ? Steer.PositiveChangeIntensity.evaluate(std::fabs(yaw))
                                 : Steer.OppositeChangeIntensity.evaluate(std::fabs(yaw));
    float y = yaw + a * h * c;
    if (InHandBrake()) {
        // The curve is read at a negative yaw here and at a positive one by the spin-on-the-spot
        // assist, so its two halves are tuned separately.
        const float e = Steer.HandBrakeAngularHelpCurve.evaluate(-std::fabs(y));
        // The boost grows with speed: at 15 it has half the strength it has at 30.
        y += e * h * MathExtentions::Clamp(v / 30.0f);
    }
    av.y = y;
    RB()->setAngularVelocity(av);
}

}  // namespace vehicle
