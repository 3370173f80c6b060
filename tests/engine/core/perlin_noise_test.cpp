#include "engine/core/perlin_noise.h"

#include <cmath>
#include <initializer_list>
#include <limits>

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(PerlinNoise, StaysInUnitRangeAndUsesMostOfIt) {
    float lo = 1, hi = 0;
    double sum = 0;
    int count = 0;
    for (float x = -40; x < 40; x += 0.173f) {
        for (float y = -40; y < 40; y += 0.191f) {
            const float n = perlinNoise(x, y);
            ASSERT_GE(n, 0.0f) << x << ", " << y;
            ASSERT_LE(n, 1.0f) << x << ", " << y;
            lo = std::fmin(lo, n);
            hi = std::fmax(hi, n);
            sum += n;
            ++count;
        }
    }
    EXPECT_LT(lo, 0.2f) << "the range should be spread out, not squeezed near 0.5";
    EXPECT_GT(hi, 0.8f);
    EXPECT_NEAR(sum / count, 0.5, 0.03) << "no bias to one side";
}

TEST(PerlinNoise, IsOneHalfAtLatticePoints) {
    for (int x = -300; x <= 300; x += 7)
        for (int y = -300; y <= 300; y += 11)
            ASSERT_EQ(perlinNoise(static_cast<float>(x), static_cast<float>(y)), 0.5f) << x << ", " << y;
}

TEST(PerlinNoise, IsDeterministicAndVaries) {
    const float a = perlinNoise(3.3f, 7.7f);
    EXPECT_EQ(perlinNoise(3.3f, 7.7f), a);
    int distinct = 0;
    for (int i = 1; i < 20; ++i) distinct += perlinNoise(3.3f + 0.37f * i, 7.7f) != a;
    EXPECT_GE(distinct, 18);
}

TEST(PerlinNoise, RepeatsEvery256InBothAxes) {
    // Coordinates on a 1/64 grid stay exact after adding 256, so the check can be exact.
    for (float x = -3; x < 3; x += 0.390625f) {
        for (float y = -2; y < 2; y += 0.296875f) {
            const float n = perlinNoise(x, y);
            ASSERT_EQ(perlinNoise(x + 256, y), n) << x << ", " << y;
            ASSERT_EQ(perlinNoise(x, y - 256), n) << x << ", " << y;
            ASSERT_EQ(perlinNoise(x + 512, y + 768), n) << x << ", " << y;
        }
    }
}

TEST(PerlinNoise, IsSmooth) {
    // Continuous with a bounded slope: a small step changes the value by a small amount, also
    // across cell borders.
    constexpr float kStep = 1e-3f;
    for (float x = -2.5f; x < 2.5f; x += 0.0625f) {
        for (float y : {-1.0f, 0.0f, 0.4f, 1.9999f}) {
            const float n = perlinNoise(x, y);
            ASSERT_LT(std::fabs(perlinNoise(x + kStep, y) - n), 4 * kStep) << x << ", " << y;
            ASSERT_LT(std::fabs(perlinNoise(x, y + kStep) - n), 4 * kStep) << x << ", " << y;
        }
    }
}

TEST(PerlinNoise, SlopeHasNoKinkAtCellBorders) {
    // The quintic fade makes the first derivative continuous across lattice lines; a plainer
    // blend leaves a visible crease there.
    constexpr float kStep = 1e-3f;
    for (int k = -3; k <= 3; ++k) {
        for (float y : {0.3f, 0.55f, 1.8f}) {
            const float x = static_cast<float>(k);
            const float left = (perlinNoise(x, y) - perlinNoise(x - kStep, y)) / kStep;
            const float right = (perlinNoise(x + kStep, y) - perlinNoise(x, y)) / kStep;
            EXPECT_NEAR(left, right, 0.05f) << "x = " << x << ", y = " << y;
            const float below = (perlinNoise(y, x) - perlinNoise(y, x - kStep)) / kStep;
            const float above = (perlinNoise(y, x + kStep) - perlinNoise(y, x)) / kStep;
            EXPECT_NEAR(below, above, 0.05f) << "x = " << y << ", y = " << x;
        }
    }
}

TEST(PerlinNoise, RepeatsAcrossLargeCoordinates) {
    // Far from the origin the lattice is reached without reducing by the period
    // first, up to 2^23, where floats become whole numbers; the period must hold
    // on both sides of that (each pair differs by a multiple of 256, exactly).
    struct Case {
        float x, y, nearX, nearY;
    };
    const Case cases[] = {
        {8388607.5f, 0.25f, -0.5f, 0.25f},          // just below 2^23
        {-8388607.5f, 1.75f, 0.5f, 1.75f},
        {1048576.375f, -524288.625f, 0.375f, -0.625f},
        {0.125f, 4194303.75f, 0.125f, -0.25f},
        {8388608.0f, 0.5f, 0.0f, 0.5f},             // 2^23 itself and beyond: whole numbers
        {16777216.0f, -33554432.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(perlinNoise(c.x, c.y), perlinNoise(c.nearX, c.nearY)) << c.x << ", " << c.y;
}

TEST(PerlinNoise, HugeAndNonFiniteInputsAreSafe) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(perlinNoise(inf, 0), 0.5f);
    EXPECT_EQ(perlinNoise(0, -inf), 0.5f);
    EXPECT_EQ(perlinNoise(std::numeric_limits<float>::quiet_NaN(), 1.5f), 0.5f);
    const float big = perlinNoise(3e9f, -7e12f);  // beyond int range: must not overflow the cast
    EXPECT_GE(big, 0.0f);
    EXPECT_LE(big, 1.0f);
}

}  // namespace
}  // namespace engine
