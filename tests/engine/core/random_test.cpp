/*
 * Checks the random generator from its raw bits up to the ranges, sphere points and shared global
 * instance built on them. Every generator here gets a constant seed, so the statistical checks
 * give the same result on each run. Each draw moves the generator on, so tests that compare
 * sequences or recorded values depend on the exact order and number of draws. The mapping from an
 * integer step to a float is tested directly through fromStep, because random draws would seldom
 * land on the end steps.
 */
#include "engine/core/random.h"

#include <cmath>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Random, SameSeedGivesSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const float x = a.range(-5.0f, 5.0f);
        ASSERT_EQ(x, b.range(-5.0f, 5.0f)) << "draw " << i;
        ASSERT_EQ(a.range(0, 1000), b.range(0, 1000)) << "draw " << i;
        differs = differs || x != c.range(-5.0f, 5.0f);
        // The result is unused; the draw keeps c at the same position in its sequence as a and b,
        // so only the seed differs.
        c.range(0, 1000);
    }
    EXPECT_TRUE(differs) << "another seed should give another sequence";

    a.seed(7);
    const float first = a.value01();
    // Moves the generator on, so the match below can only come from reseeding.
    a.range(0, 10);
    a.seed(7);
    EXPECT_EQ(a.value01(), first) << "seed() restarts the sequence";
}

TEST(Random, SequenceIsFixedAcrossBuildsAndPlatforms) {
    // Recorded values: a change here breaks every recorded headless run and seeded test.
    Random r(12345);
    for (int expected : {690, 381, 685}) EXPECT_EQ(r.range(0, 1000), expected);
    // These continue the stream after the three integer draws above, so swapping the two loops
    // would change the expected values.
    for (float expected : {-0.0778694153f, -0.833573699f, -0.643139005f}) EXPECT_EQ(r.range(-1.0f, 1.0f), expected);

    // The raw stream is the standard Mersenne Twister: its 10000th output for the default seed
    // is fixed by the language standard.
    Random standard(Random::kDefaultSeed);
    std::uint32_t bits = 0;
    for (int i = 0; i < 10000; ++i) bits = standard.nextBits();
    EXPECT_EQ(bits, 4123659995u);
}

TEST(Random, FloatStepsReachBothEndsExactly) {
    const struct {
        float a, b;
    } ranges[] = {
        {0, 1}, {0.1f, 0.7f}, {-3, 2}, {5, -5}, {1e-3f, 1e-3f + 1e-7f}, {100, 100}, {-1e30f, 1e30f},
        // a + (b - a) * 1 misses b here, and for the second one even leaves the range.
        {-6.03797007f, 5.56778431f}, {1.0f, 1e-8f},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(testing::Message() << "[" << r.a << ", " << r.b << "]");
        // Ends are compared exactly and in the order given: for {5, -5}, step 0 is 5 and the last
        // step is -5.
        EXPECT_EQ(Random::fromStep(r.a, r.b, 0), r.a);
        EXPECT_EQ(Random::fromStep(r.a, r.b, Random::kFloatSteps), r.b);
        EXPECT_EQ(Random::fromStep(r.a, r.b, Random::kFloatSteps + 10), r.b) << "steps beyond the end";
        const float lo = std::fmin(r.a, r.b), hi = std::fmax(r.a, r.b);
        for (std::uint32_t k : {1u, 2u, Random::kFloatSteps / 3, Random::kFloatSteps / 2, Random::kFloatSteps - 1}) {
            const float v = Random::fromStep(r.a, r.b, k);
            EXPECT_GE(v, lo) << "step " << k;
            EXPECT_LE(v, hi) << "step " << k;
        }
    }
    EXPECT_EQ(Random::fromStep(0, 1, Random::kFloatSteps / 2), 0.5f);
    EXPECT_EQ(Random::fromStep(0, 1, 1), 1.0f / Random::kFloatSteps) << "the finest step";
}

TEST(Random, FloatDrawsStayInRangeAndSpreadEvenly) {
    Random r(2024);
    const struct {
        float a, b;
    } ranges[] = {{0, 1}, {-2, 2}, {10, 4}, {3, 3}};
    for (const auto& range : ranges) {
        const float lo = std::fmin(range.a, range.b), hi = std::fmax(range.a, range.b);
        double sum = 0;
        constexpr int kDraws = 20000;
        for (int i = 0; i < kDraws; ++i) {
            const float v = r.range(range.a, range.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            sum += v;
        }
        // Fixed seed, so this is not flaky; 4 standard errors of the mean of a uniform draw.
        const double tolerance = 4 * (hi - lo) / std::sqrt(12.0 * kDraws) + 1e-6;
        // For 0 to 1 the tolerance is 4 / sqrt(240000), about 0.008 around a mean of 0.5.
        EXPECT_NEAR(sum / kDraws, (lo + hi) / 2.0, tolerance) << "[" << range.a << ", " << range.b << "]";
    }
    for (int i = 0; i < 1000; ++i) {
        const float v = r.value01();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(Random, IntegerRangeExcludesMaximumAndHitsEveryValue) {
    Random r(99);
    const struct {
        int lo, hi;
    } ranges[] = {{0, 1}, {0, 6}, {-3, 3}, {1000000, 1000005}, {-2147483647 - 1, -2147483647 + 2}};
    for (const auto& range : ranges) {
        // One counter per possible value: {-3, 3} gets six, and a draw of -3 lands in counter 0.
        // Widening to long long first keeps the subtraction from overflowing on wide spans.
        std::vector<int> seen(static_cast<std::size_t>(static_cast<long long>(range.hi) - range.lo), 0);
        // No range here holds more than six values, so each value is expected about 100 times or
        // more.
        for (int i = 0; i < 600; ++i) {
            const int v = r.range(range.lo, range.hi);
            ASSERT_GE(v, range.lo);
            ASSERT_LT(v, range.hi);
            ++seen[static_cast<std::size_t>(static_cast<long long>(v) - range.lo)];
        }
        for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_GT(seen[i], 0) << range.lo << " + " << i << " never drawn";
    }

    const int full = r.range(-2147483647 - 1, 2147483647);  // the widest span must not overflow
    // No lower check is needed, since the range starts at the smallest int.
    EXPECT_LT(full, 2147483647);
}

// A maximum at or below the minimum yields the minimum and is not swapped, unlike float ranges,
// which accept their ends in either order.
TEST(Random, EmptyIntegerRangeGivesMinimum) {
    Random r(1);
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(5, 2), 5);
    EXPECT_EQ(r.range(-1, -9), -1);
}

TEST(Random, SpherePoints) {
    Random r(5);
    glm::vec3 sum(0);
    bool beyondHalf = false;
    for (int i = 0; i < 5000; ++i) {
        const glm::vec3 inside = r.insideUnitSphere();
        ASSERT_LE(glm::length(inside), 1.0f + 1e-6f);
        beyondHalf = beyondHalf || glm::length(inside) > 0.5f;
        const glm::vec3 on = r.onUnitSphere();
        ASSERT_NEAR(glm::length(on), 1.0f, 1e-5f);
        sum += on;
    }
    EXPECT_TRUE(beyondHalf);
    // The mean of 5000 unbiased unit vectors has a length of around 1 / sqrt(5000), about 0.014,
    // which leaves room below 0.05.
    EXPECT_LT(glm::length(sum / 5000.0f), 0.05f) << "directions are not biased to one side";
}

TEST(Random, GlobalGeneratorIsSeedable) {
    seedGlobalRandom(314);
    const float a = globalRandom().value01();
    const int b = globalRandom().range(0, 1 << 20);
    seedGlobalRandom(314);
    EXPECT_EQ(globalRandom().value01(), a);
    EXPECT_EQ(globalRandom().range(0, 1 << 20), b);
    // Seeding and drawing must reach one and the same object, or the repeat above would not hold.
    EXPECT_EQ(&globalRandom(), &globalRandom());
}

}  // namespace
}  // namespace engine
