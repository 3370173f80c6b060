#include "engine/physics/wheel_friction_curve.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reflection.h"

namespace engine {

namespace {
float saneSetting(float x) { return std::isfinite(x) && x > 0.0f ? x : 0.0f; }
}  // namespace

void WheelFrictionCurve::reflect(Fields& f) {
    f("extremumSlip", extremumSlip);
    f("extremumValue", extremumValue);
    f("asymptoteSlip", asymptoteSlip);
    f("asymptoteValue", asymptoteValue);
    f("stiffness", stiffness);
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
