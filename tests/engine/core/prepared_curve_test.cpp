// The prepared curve gives the curve's own values bit for bit, and is prepared
// again only from the same keys.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/prepared_curve.h"

using engine::AnimationCurve;
using engine::PreparedCurve;

namespace {

TEST(PreparedCurve, GivesExactlyTheCurvesValues) {
    const float inf = std::numeric_limits<float>::infinity();
    const AnimationCurve cases[] = {
        AnimationCurve({{0, 1, -2, -2}, {1, 0, 0, 0}}),  // unit-width falloffs
        AnimationCurve({{0, 1, 0, 0}, {1, 0, -2, 0}}),
        AnimationCurve({{0, 1, 0, 0}, {0.3f, 0.8f, -1, -1}, {1, 0, -1.5f, 0}}),
        AnimationCurve({{0, 1, 0, 0}, {0.5f, 0.2f, inf, 0}, {1, 0, 0, 0}}),  // a step
        AnimationCurve({{-2, 3, 1, 1}, {0.5f, -1, 0, 0}, {0.5f, 2, 0, 0}, {4, 0, 2, -3}}),  // two keys at one time
        AnimationCurve::constant(0.7f),
        AnimationCurve({{0.25f, 5, 0, 0}}),
        AnimationCurve(),
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        SCOPED_TRACE(c);
        PreparedCurve prepared;
        prepared.prepare(cases[c]);
        // Runs from -0.2 to 4.2 in steps of 0.001, so it covers times before the first key of the
        // curves starting at 0 or later, and times past the last key at 4.
        for (int i = -200; i <= 4200; ++i) {
            const float t = static_cast<float>(i) / 1000.0f;
            // Comparing bits tells 0.0 from -0.0, which a float comparison would treat as equal.
            ASSERT_EQ(std::bit_cast<std::uint32_t>(prepared.evaluate(t)), std::bit_cast<std::uint32_t>(cases[c].evaluate(t)))
                << "t " << t;
        }
        // NaN never equals itself, so this passes only if both sides turn a NaN time into an
        // ordinary number, for the curve without keys too.
        EXPECT_EQ(prepared.evaluate(nan), cases[c].evaluate(nan));
    }
}

TEST(PreparedCurve, MatchesOnlyTheKeysItWasPreparedFrom) {
    AnimationCurve curve({{0, 1, 0, 0}, {1, 0, 0, 0}});
    PreparedCurve prepared;
    EXPECT_FALSE(prepared.matches(curve));
    prepared.prepare(curve);
    EXPECT_TRUE(prepared.matches(curve));
    // Only a tangent changes here, while key times and values stay the same, so a match has to
    // compare tangents as well.
    curve.keys[1].inTangent = -1.0f;
    EXPECT_FALSE(prepared.matches(curve));
    curve.addKey(0.5f, 0.5f);
    prepared.prepare(curve);
    EXPECT_TRUE(prepared.matches(curve));
    // 0.75 lies between the added key at 0.5 and the last one, so the second prepare must have
    // replaced the two-key data.
    EXPECT_EQ(prepared.evaluate(0.75f), curve.evaluate(0.75f));
    EXPECT_FALSE(prepared.matches(AnimationCurve::constant(1)));
}

}  // namespace
