/*
 * Checks how a keyframe curve turns a time into a value: Hermite interpolation between
 * neighbouring keys, and the nearest end value outside them. The tests build curves through the
 * factories, a key list or addKey(), then compare evaluate() with values worked out by hand. Keys
 * are held sorted by time, which the choice of segment and length() depend on. The later tests
 * cover input that could produce NaN: infinite or NaN tangents, a NaN time and two keys at the
 * same time.
 */
#include "engine/core/animation_curve.h"

#include <cmath>
#include <initializer_list>
#include <limits>

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Without keys the value is 0; with one key it is that key's value at any time. length() is the
// span from first to last key, so both cases give 0.
TEST(AnimationCurve, EmptyAndSingleKey) {
    const AnimationCurve empty;
    EXPECT_EQ(empty.evaluate(0.5f), 0.0f);
    EXPECT_EQ(empty.length(), 0.0f);

    AnimationCurve one;
    one.addKey(2.0f, 7.5f);
    for (float t : {-100.0f, 2.0f, 3.0f, 1e9f}) EXPECT_EQ(one.evaluate(t), 7.5f) << t;
    EXPECT_EQ(one.length(), 0.0f);
}

// Inside the range t = 2.9 gives 10 + 10 * 1.9 / 2 = 19.5. Infinite times must be clamped before
// any interpolation, where they would turn into NaN.
TEST(AnimationCurve, LinearCurveIsExactlyLinearAndClampedOutside) {
    const AnimationCurve line = AnimationCurve::linear(1.0f, 10.0f, 3.0f, 20.0f);
    EXPECT_FLOAT_EQ(line.length(), 2.0f);
    const struct {
        float t, expected;
    } cases[] = {
        {1.0f, 10.0f}, {3.0f, 20.0f}, {2.0f, 15.0f}, {1.5f, 12.5f}, {2.9f, 19.5f},
        {0.0f, 10.0f}, {-50.0f, 10.0f}, {3.01f, 20.0f}, {kInf, 20.0f}, {-kInf, 10.0f},
    };
    for (const auto& c : cases) EXPECT_NEAR(line.evaluate(c.t), c.expected, 1e-5f) << "t = " << c.t;

    const AnimationCurve flat = AnimationCurve::constant(0.25f);
    for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f}) EXPECT_EQ(flat.evaluate(t), 0.25f) << t;
}

TEST(AnimationCurve, HermiteUsesTangentsScaledBySegmentWidth) {
    // Segment [0, 2] from 0 to 1, leaving with slope 2 and arriving with slope -1. At s = 0.5 the
    // Hermite weights are 1/2, 1/8, 1/2, -1/8 on v0, m0, v1, m1 with m = tangent * width.
    AnimationCurve curve;
    // The arguments are time, value, arriving slope and leaving slope. A segment uses the leaving
    // slope of its left key and the arriving slope of its right one, so the outer two zeros here
    // have no effect.
    curve.addKey(Keyframe(0.0f, 0.0f, 0.0f, 2.0f));
    curve.addKey(Keyframe(2.0f, 1.0f, -1.0f, 0.0f));
    const float m0 = 2.0f * 2.0f, m1 = -1.0f * 2.0f;
    // With m0 = 4 and m1 = -2 this is 0.5 + 0.5 + 0.25 = 1.25, above both keys: the curve may
    // overshoot.
    EXPECT_NEAR(curve.evaluate(1.0f), 0.5f + m0 / 8 - m1 / 8, 1e-6f);
    EXPECT_EQ(curve.evaluate(0.0f), 0.0f);
    EXPECT_EQ(curve.evaluate(2.0f), 1.0f);

    // The slope near each end matches the tangent given in value per unit time.
    const float h = 1e-3f;
    EXPECT_NEAR((curve.evaluate(h) - curve.evaluate(0.0f)) / h, 2.0f, 1e-2f);
    EXPECT_NEAR((curve.evaluate(2.0f) - curve.evaluate(2.0f - h)) / h, -1.0f, 1e-2f);

    // Flat tangents give the smoothstep shape.
    const AnimationCurve ease({Keyframe(0, 0), Keyframe(1, 1)});
    EXPECT_NEAR(ease.evaluate(0.25f), 3 * 0.0625f - 2 * 0.015625f, 1e-6f);
}

// The segments differ in width and slope, so a value from the wrong one stands out. Times 1 and 2
// fall on inner keys, where both neighbours must agree.
TEST(AnimationCurve, ChoosesTheRightSegment) {
    AnimationCurve curve({Keyframe(0, 0, 1, 1), Keyframe(1, 1, 1, -2), Keyframe(2, -1, -2, 0), Keyframe(4, 3, 0, 0)});
    const struct {
        float t, expected;
    } cases[] = {{0, 0}, {0.5f, 0.5f}, {1, 1}, {1.5f, 0}, {2, -1}, {3, 1}, {4, 3}};
    for (const auto& c : cases) EXPECT_NEAR(curve.evaluate(c.t), c.expected, 1e-5f) << "t = " << c.t;
    EXPECT_FLOAT_EQ(curve.length(), 4.0f);
}

// addKey() returns the index where the key ended up, which is valid until a later insertion moves
// it: the key at time 5 goes from index 0 to 3.
TEST(AnimationCurve, KeysStaySortedWhenAdded) {
    AnimationCurve curve;
    EXPECT_EQ(curve.addKey(5, 50), 0u);
    EXPECT_EQ(curve.addKey(1, 10), 0u);
    EXPECT_EQ(curve.addKey(3, 30), 1u);
    EXPECT_EQ(curve.addKey(3, 31), 2u) << "equal times go after the existing key";
    ASSERT_EQ(curve.keys.size(), 4u);
    EXPECT_EQ(curve.keys[0].time, 1);
    EXPECT_EQ(curve.keys[1].value, 30);
    EXPECT_EQ(curve.keys[2].value, 31);
    EXPECT_EQ(curve.keys[3].time, 5);
    EXPECT_FLOAT_EQ(curve.length(), 4.0f);

    const AnimationCurve fromList({Keyframe(2, 20), Keyframe(0, 0), Keyframe(1, 10)});
    EXPECT_EQ(fromList.keys.front().time, 0);
    EXPECT_EQ(fromList.keys.back().time, 2);
}

// One non-finite tangent on either side of a segment is enough to make it a step, whatever its
// sign. The right key's value applies from its exact time on.
TEST(AnimationCurve, InfiniteTangentsMakeSteps) {
    const struct {
        float out0, in1;
    } cases[] = {{kInf, 0}, {0, kInf}, {-kInf, 0}, {0, -kInf}, {kInf, kInf},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        const AnimationCurve step({Keyframe(0, 2, 0, c.out0), Keyframe(1, 8, c.in1, 0)});
        for (float t : {0.0f, 0.01f, 0.5f, 0.999f}) {
            const float v = step.evaluate(t);
            EXPECT_EQ(v, 2.0f) << "holds the left value at " << t << " (tangents " << c.out0 << ", " << c.in1 << ")";
        }
        EXPECT_EQ(step.evaluate(1.0f), 8.0f) << "jumps at the right key";
    }
}

// A NaN compares false with everything, so it slips past ordinary range checks; the expected
// answer is the first key's value.
TEST(AnimationCurve, NaNTimeDoesNotPoisonTheResult) {
    const AnimationCurve line = AnimationCurve::linear(0, 3, 1, 4);
    EXPECT_EQ(line.evaluate(std::numeric_limits<float>::quiet_NaN()), 3.0f);
}

// Both keys sit at time 1, so dividing by the segment width would be 0 / 0. Past them the second
// value, 9, holds.
TEST(AnimationCurve, LinearWithZeroWidthHasNoNaN) {
    const AnimationCurve degenerate = AnimationCurve::linear(1, 5, 1, 9);
    for (float t : {0.0f, 1.0f, 2.0f}) EXPECT_FALSE(std::isnan(degenerate.evaluate(t))) << t;
    EXPECT_EQ(degenerate.evaluate(2.0f), 9.0f);
}

}  // namespace
}  // namespace engine
