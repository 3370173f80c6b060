// The tyre friction curve at its key points, and its guards for odd settings.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/wheel_friction_curve.h"

using engine::WheelFrictionCurve;

namespace {

// The curve rises to 1.0 at slip 0.4 and eases to 0.5 at slip 0.8. Slip 0.6 is midway between the
// two, so it gives the mean of both values, 0.75. A NaN slip must give no grip instead of passing
// NaN on to the caller.
TEST(WheelFrictionCurveTest, KeyPointsOfTheShape) {
    const WheelFrictionCurve c{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    struct Case {
        float slip, value;
    };
    const Case cases[] = {
        {0.0f, 0.0f},    {0.2f, 0.75f},   // t (2 - t) at t = 0.5
        {0.4f, 1.0f},    {-0.4f, 1.0f},   // the extremum, either sign
        {0.6f, 0.75f},                    // half way down the ease
        {0.8f, 0.5f},    {3.0f, 0.5f},    // the asymptote and beyond
        {NAN, 0.0f},
    };
    for (const Case& k : cases) EXPECT_NEAR(c.evaluate(k.slip), k.value, 1e-5f) << "slip " << k.slip;
    EXPECT_FLOAT_EQ(c.peak(), 1.0f);
}

TEST(WheelFrictionCurveTest, RisesToThePeakThenFallsToTheAsymptote) {
    const WheelFrictionCurve c = WheelFrictionCurve::sidewaysDefault();
    float last = -1.0f;
    for (float s = 0.0f; s <= c.extremumSlip; s += 0.01f) {
        EXPECT_GE(c.evaluate(s), last);
        last = c.evaluate(s);
    }
    // Starts again from the exact extremum, as the steps of 0.01 above may stop just short of it.
    last = c.evaluate(c.extremumSlip);
    // Runs 0.2 past the asymptote so that the last sample lies on the flat tail, which the final
    // check relies on. The small tolerance allows for rounding.
    for (float s = c.extremumSlip; s <= c.asymptoteSlip + 0.2f; s += 0.01f) {
        EXPECT_LE(c.evaluate(s), last + 1e-6f);
        last = c.evaluate(s);
    }
    EXPECT_FLOAT_EQ(last, c.asymptoteValue);
}

TEST(WheelFrictionCurveTest, StiffnessScalesTheWholeCurve) {
    WheelFrictionCurve c = WheelFrictionCurve::forwardDefault();
    // One sample from each part of the curve, taken before the stiffness changes, so that scaling
    // just the rise or just the tail would show.
    const float base[] = {c.evaluate(0.1f), c.evaluate(0.4f), c.evaluate(0.6f), c.evaluate(2.0f)};
    c.stiffness = 0.5f;
    const float half[] = {c.evaluate(0.1f), c.evaluate(0.4f), c.evaluate(0.6f), c.evaluate(2.0f)};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(half[i], base[i] * 0.5f, 1e-6f);
    c.stiffness = -2.0f;
    EXPECT_EQ(c.evaluate(0.4f), 0.0f) << "negative stiffness counts as 0";
}

// The ease has a width of 0 in the first case and -0.2 in the second, so dividing by it would give
// infinity, NaN or a curve running backwards. The extremum itself still belongs to the rise and
// gives 1.0; anything past it drops straight to 0.6.
TEST(WheelFrictionCurveTest, EqualAsymptoteAndExtremumSlipMakeAStep) {
    struct Case {
        const char* name;
        WheelFrictionCurve curve;
    };
    const Case cases[] = {
        {"equal", {0.5f, 1.0f, 0.5f, 0.6f, 1.0f}},
        {"asymptote before extremum", {0.5f, 1.0f, 0.3f, 0.6f, 1.0f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const WheelFrictionCurve& c = k.curve;
        EXPECT_NEAR(c.evaluate(0.4999f), 1.0f, 1e-3f);
        EXPECT_FLOAT_EQ(c.evaluate(0.5f), 1.0f);
        EXPECT_FLOAT_EQ(c.evaluate(0.5001f), 0.6f);
        EXPECT_FLOAT_EQ(c.evaluate(5.0f), 0.6f);
        for (float s = 0.0f; s < 2.0f; s += 0.05f) EXPECT_TRUE(std::isfinite(c.evaluate(s)));
    }
}

// With no width to the rise, slip over extremum slip would be 0/0 at rest. Standing still must
// give exactly 0, and the least slip beyond it the asymptote value.
TEST(WheelFrictionCurveTest, ZeroExtremumSlipIsAStepAtZero) {
    const WheelFrictionCurve c{0.0f, 1.0f, 0.0f, 0.7f, 1.0f};
    EXPECT_EQ(c.evaluate(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(c.evaluate(0.01f), 0.7f);
    const WheelFrictionCurve bad{NAN, INFINITY, -1.0f, NAN, 1.0f};
    for (float s : {0.0f, 0.1f, 1.0f}) EXPECT_TRUE(std::isfinite(bad.evaluate(s)));
}

}  // namespace
