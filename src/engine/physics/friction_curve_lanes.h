#pragma once
// Friction curves evaluated for four wheels at once, a lane each, with exactly
// the result SaneFrictionCurve::evaluate gives each of them (engine internal).

#include "engine/physics/lanes4.h"
#include "engine/physics/wheel_friction_curve.h"

namespace engine::physics_detail {

// A friction curve's settings, one wheel's per lane.
struct CurveLanes {
    alignas(16) float exSlip[4] = {}, exValue[4] = {}, asSlip[4] = {}, asValue[4] = {}, stiffness[4] = {}, peak[4] = {};
    void set(int lane, const SaneFrictionCurve& c) {
        exSlip[lane] = c.exSlip;
        exValue[lane] = c.exValue;
        asSlip[lane] = c.asSlip;
        asValue[lane] = c.asValue;
        stiffness[lane] = c.stiffness;
        peak[lane] = c.peak;
    }
    // SaneFrictionCurve::evaluate in every lane: each piece worked out, then the one that applies chosen.
    Lanes4 evaluate(Lanes4 slip) const {
        const Lanes4 zero, two(2.0f), three(3.0f);
        const Lanes4 exS = Lanes4::load(exSlip), exV = Lanes4::load(exValue);
        const Lanes4 asS = Lanes4::load(asSlip), asV = Lanes4::load(asValue);
        const Lanes4 s = select(isFinite(slip), abs(slip), zero);
        const Lanes4 t = s / exS;
        const Lanes4 rise = exV * t * (two - t);
        const Lanes4 u = (s - exS) / (asS - exS);
        const Lanes4 ease = exV + (asV - exV) * u * u * (three - two * u);
        Lanes4 value = select(s < asS, ease, asV);
        value = select(asS <= exS, select(s == exS, exV, asV), value);
        value = select(s < exS, rise, value);
        value = select(s <= zero, zero, value);
        return value * Lanes4::load(stiffness);
    }
};

}  // namespace engine::physics_detail
