// The falloff table: close to its curve everywhere on 0..1, exact at the samples,
// and sampled again only from the same keys.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/sampled_curve.h"

using engine::AnimationCurve;
using engine::SampledCurve;

namespace {

TEST(SampledCurve, FollowsItsCurveWithinAMillionthAndExactlyAtTheSamples) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        AnimationCurve curve;
        float skipFrom, skipTo;  // a jump: the blend spans one interval there
    };
    const Case cases[] = {
        {"falloff with a steep start", AnimationCurve({{0, 1, -2, -2}, {1, 0, 0, 0}}), 2, 2},
        {"falloff with a steep end", AnimationCurve({{0, 1, 0, 0}, {1, 0, -2, 0}}), 2, 2},
        {"three keys", AnimationCurve({{0, 1, 0, 0}, {0.3f, 0.8f, -1, -1}, {1, 0, -1.5f, 0}}), 2, 2},
        {"a step at 0.5", AnimationCurve({{0, 1, 0, 0}, {0.5f, 0.2f, inf, 0}, {1, 0, 0, 0}}), 0.49f, 0.51f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SampledCurve table;
        table.sample(k.curve);
        float worst = 0.0f;
        for (int i = 0; i <= 100000; ++i) {
            const float t = static_cast<float>(i) / 100000.0f;
            if (t > k.skipFrom && t < k.skipTo) continue;
            worst = std::max(worst, std::fabs(table.at(t) - k.curve.evaluate(t)));
        }
        EXPECT_LT(worst, 1e-6f);
        for (int i = 0; i <= SampledCurve::kIntervals; i += 97)
            EXPECT_EQ(table.atScaled(static_cast<float>(i)), k.curve.evaluate(static_cast<float>(i) / SampledCurve::kIntervals));
        // Outside 0..1 (a vertex exactly at the radius never gets here, but rounding might).
        EXPECT_EQ(table.at(-0.5f), k.curve.evaluate(0.0f));
        EXPECT_EQ(table.at(1.5f), k.curve.evaluate(1.0f));
    }
}

TEST(SampledCurve, MatchesOnlyTheKeysItWasSampledFrom) {
    AnimationCurve curve({{0, 1, 0, 0}, {1, 0, 0, 0}});
    SampledCurve table;
    EXPECT_FALSE(table.matches(curve));
    table.sample(curve);
    EXPECT_TRUE(table.matches(curve));
    curve.keys[1].inTangent = -1.0f;
    EXPECT_FALSE(table.matches(curve));
    curve.addKey(0.5f, 0.5f);
    table.sample(curve);
    EXPECT_TRUE(table.matches(curve));
    EXPECT_FALSE(table.matches(AnimationCurve::constant(1)));
}

}  // namespace
