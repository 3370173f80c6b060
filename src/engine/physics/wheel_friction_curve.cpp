#include "engine/physics/wheel_friction_curve.h"

#include <algorithm>
#include <cmath>

#include "engine/core/field_rules.h"
#include "engine/core/reflection.h"

namespace engine {

namespace {
float saneSetting(float x) { return std::isfinite(x) && x > 0.0f ? x : 0.0f; }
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

SaneFrictionCurve WheelFrictionCurve::sane() const {
    SaneFrictionCurve c;
    c.exSlip = saneSetting(extremumSlip);
    c.exValue = saneSetting(extremumValue);
    c.asSlip = saneSetting(asymptoteSlip);
    c.asValue = saneSetting(asymptoteValue);
    c.stiffness = saneSetting(stiffness);
    c.peak = std::max(c.exValue, c.asValue) * c.stiffness;
    return c;
}

float WheelFrictionCurve::evaluate(float slip) const { return sane().evaluate(slip); }

float WheelFrictionCurve::peak() const { return sane().peak; }

}  // namespace engine
