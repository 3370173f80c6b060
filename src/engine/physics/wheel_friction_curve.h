#pragma once
// The tyre's friction curve: grip (a multiple of the wheel's load) as a function
// of slip, for one direction.
//
// Slip, as the wheel collider defines it (v = ground-relative speed of the wheel
// centre along the contact's forward direction, w = wheel spin in rad/s, r =
// radius, vl = sideways speed at the contact, floor = 1 m/s keeps low speeds sane):
//   forward slip  = (w r - v) / max(|v|, |w r|, floor)          in [-1, 1]
//                   > 0 when driving torque spins the tyre faster than the road,
//                   < 0 when braking; -1 for a locked wheel on a moving car.
//   sideways slip = atan(vl / max(|v|, floor))                  radians
//                   > 0 when the contact slides to the right (+X side of the wheel);
//                   this is the slip angle, so 0.2 means about 11.5 degrees.
//
// Shape, for s = |slip|:
//   0 .. extremumSlip           rises from 0 to extremumValue, t (2 - t) with
//                               t = s / extremumSlip: steepest at 0, flat at the peak;
//   extremumSlip .. asymptoteSlip  eases (smoothstep) from extremumValue to asymptoteValue;
//   beyond asymptoteSlip        asymptoteValue.
// The whole curve is multiplied by stiffness. When asymptoteSlip is not above
// extremumSlip the easing becomes a step: past extremumSlip the value is
// asymptoteValue at once (no division by zero). An extremumSlip of 0 makes the
// rise a step at 0. Negative or non-finite settings count as 0.

#include <cmath>

namespace engine {

class Fields;

// A curve with its settings made sane once, for evaluating many times in a row
// (the wheel solver's sub-steps). Gives exactly WheelFrictionCurve::evaluate().
struct SaneFrictionCurve {
    float exSlip = 0.0f, exValue = 0.0f, asSlip = 0.0f, asValue = 0.0f, stiffness = 0.0f;
    float peak = 0.0f;  // stiffness included

    float evaluate(float slip) const {
        const float s = std::isfinite(slip) ? std::fabs(slip) : 0.0f;
        float value;
        if (s <= 0.0f) {
            value = 0.0f;
        } else if (s < exSlip) {
            const float t = s / exSlip;
            value = exValue * t * (2.0f - t);
        } else if (asSlip <= exSlip) {
            // A ramp of zero width is a step at the extremum slip.
            value = s == exSlip ? exValue : asValue;
        } else if (s < asSlip) {
            const float u = (s - exSlip) / (asSlip - exSlip);
            value = exValue + (asValue - exValue) * u * u * (3.0f - 2.0f * u);
        } else {
            value = asValue;
        }
        return value * stiffness;
    }
};

struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;

    void reflect(Fields& f);
    // Grip multiple of the load at slip s (its sign is ignored), stiffness included.
    float evaluate(float slip) const;
    // The peak grip multiple, stiffness included.
    float peak() const;
    SaneFrictionCurve sane() const;

    static WheelFrictionCurve forwardDefault() { return {0.4f, 1.0f, 0.8f, 0.5f, 1.0f}; }
    static WheelFrictionCurve sidewaysDefault() { return {0.2f, 1.0f, 0.5f, 0.75f, 1.0f}; }
};

}  // namespace engine
