#pragma once
// Keeps a driver's pedals inside what the tyres hold, as a driver's feet do:
// the throttle backs off while the driven wheels spin or the car slides
// sideways (a rear-driven car floored out of a corner otherwise spins round),
// and the brake backs off while a wheel locks or the car slides (an unloaded
// rear wheel locking under braking into a corner does the same). Each limit
// falls fast while the tyres are past their grip and comes back gently once
// they hold again.

namespace vehicle {
class CarController;
}

namespace ai {

// What the tyres tell, read once per fixed step.
struct GripReading {
    float driveSlip = 0;      // largest forward slip of the grounded driven wheels
    float wheelSlip = 0;      // largest forward slip of any grounded wheel
    float slideAngle = 0;     // degrees between the car's nose and its motion
    float speed = 0;          // m/s
    static GripReading of(const vehicle::CarController& car);
};

class GripGuard {
public:
    // Past the forward friction's peak (0.12 on every car's tyres) and the
    // slide angle a car holds through a fast corner without help.
    static constexpr float kSpinSlip = 0.2f;
    static constexpr float kLockSlip = 0.25f;
    static constexpr float kSlideAngle = 7.0f;
    static constexpr float kSlideSpeed = 4.0f;  // below it the slide angle is no guide
    static constexpr float kCutRate = 6.0f;     // of the full pedal per second
    static constexpr float kRestoreRate = 1.5f;
    // Some throttle always stays, so a car on a slippery start still gets away
    // and a car on its way round still counts as trying to move.
    static constexpr float kMinThrottle = 0.2f;
    static constexpr float kMinBrake = 0.1f;

    // The pedal (+ throttle, - brake) to apply for the pedal wanted, over a step of dt.
    float Limit(float pedal, const GripReading& grip, float dt);
    float ThrottleLimit() const { return throttleLimit_; }
    float BrakeLimit() const { return brakeLimit_; }

private:
    float throttleLimit_ = 1;
    float brakeLimit_ = 1;
};

}  // namespace ai
