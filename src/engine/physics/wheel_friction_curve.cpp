#include "engine/physics/wheel_friction_curve.h"

#include <algorithm>
#include <cmath>

#include "engine/core/field_rules.h"
#include "engine/core/reflection.h"

namespace engine {

namespace {
float sane(float x) { return std::isfinite(x) && x > 0.0f ? x : 0.0f; }
}  // namespace

void WheelFrictionCurve::reflect(Fields& f) {
    // Slips are ratios (or radians), values are friction coefficients and stiffness scales them:
    // none is ever negative, and past these bounds a tyre is a data error, not a grippier tyre.
    f.checked<Between<0, 100>>("extremumSlip", extremumSlip);
    f.checked<Between<0, 100>>("extremumValue", extremumValue);
    f.checked<Between<0, 100>>("asymptoteSlip", asymptoteSlip);
    f.checked<Between<0, 100>>("asymptoteValue", asymptoteValue);
    f.checked<Between<0, 100>>("stiffness", stiffness);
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
