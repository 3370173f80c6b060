#include "engine/physics/wheel_friction_curve.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reflection.h"

namespace engine {

namespace {
float sane(float x) { return std::isfinite(x) && x > 0.0f ? x : 0.0f; }
}  // namespace

void WheelFrictionCurve::reflect(Fields& f) {
    f("extremumSlip", extremumSlip);
    f("extremumValue", extremumValue);
    f("asymptoteSlip", asymptoteSlip);
    f("asymptoteValue", asymptoteValue);
    f("stiffness", stiffness);
}

float WheelFrictionCurve::evaluate(float slip) const {
    const float s = std::isfinite(slip) ? std::fabs(slip) : 0.0f;
    const float exSlip = sane(extremumSlip), exValue = sane(extremumValue);
    const float asSlip = sane(asymptoteSlip), asValue = sane(asymptoteValue);
    const float k = sane(stiffness);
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
    return value * k;
}

float WheelFrictionCurve::peak() const {
    return std::max(sane(extremumValue), sane(asymptoteValue)) * sane(stiffness);
}

}  // namespace engine
