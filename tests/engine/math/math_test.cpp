/*
 * Checks the scalar and vector helpers, largely with tables of inputs and expected results run
 * through one loop per test. Many rows sit on edges: empty ranges, zero vectors, infinities, NaN,
 * and values whose squares leave the range of float. The damping and stepping tests instead feed
 * each result into the next call, since what matters there is how a whole sequence behaves. Vector
 * results are compared through a local distance helper that prints both values on failure.
 */
#include "engine/math/math.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kDenorm = std::numeric_limits<float>::denorm_min();

::testing::AssertionResult near(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
    // A NaN distance makes this comparison false, so a NaN result fails the check. A tolerance of
    // 0 asks for an exact match.
    if (glm::length(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                         << ") is not within " << tolerance << " of (" << expected.x
                                         << ", " << expected.y << ", " << expected.z << ")";
}

// The meaning of `t` depends on the test: a blend factor for lerp, the value to locate for
// inverseLerp, the largest step for the moveTowards functions.
struct Ternary {
    float a, b, t, expected;
};

TEST(MathScalar, LerpLimitsTToUnitRange) {
    // The infinite rows need `t` limited before it is multiplied; otherwise the result would be
    // infinite too.
    const Ternary cases[] = {
        {0, 10, 0.5f, 5},  {0, 10, -1, 0},   {0, 10, 2, 10},  {10, 0, 0.25f, 7.5f},
        {-4, 4, 1, 4},     {3, 3, 0.7f, 3},  {0, 10, kInf, 10}, {0, 10, -kInf, 0},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(lerp(c.a, c.b, c.t), c.expected) << c.a << " -> " << c.b << " at " << c.t;
    }
    EXPECT_FLOAT_EQ(lerpUnclamped(0, 10, 2), 20);
    EXPECT_FLOAT_EQ(lerpUnclamped(0, 10, -0.5f), -5);
    EXPECT_TRUE(near(lerp(glm::vec3(0), glm::vec3(2, 4, -6), 3.0f), glm::vec3(2, 4, -6), 0));
    EXPECT_TRUE(near(lerp(glm::vec3(0), glm::vec3(2, 4, -6), 0.5f), glm::vec3(1, 2, -3), 0));
}

TEST(MathScalar, InverseLerpIsClampedAndZeroForEmptyRange) {
    // A descending range works as well: (2.5 - 10) / (0 - 10) = 0.75. When both ends are equal the
    // answer is 0 even for a value outside, such as 9, where a plain division would be by zero.
    const Ternary cases[] = {
        {0, 10, 5, 0.5f}, {0, 10, -5, 0}, {0, 10, 15, 1}, {10, 0, 2.5f, 0.75f}, {4, 4, 4, 0}, {4, 4, 9, 0},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(inverseLerp(c.a, c.b, c.t), c.expected) << c.a << ".." << c.b << " at " << c.t;
    }
    EXPECT_FLOAT_EQ(clamp01(-0.1f), 0);
    EXPECT_FLOAT_EQ(clamp01(1.1f), 1);
    EXPECT_FLOAT_EQ(clamp01(0.3f), 0.3f);
}

TEST(MathScalar, SignIsPositiveForZero) {
    // The result is 1 or -1 and not 0, and negative zero counts as positive, so the sign bit alone
    // cannot decide it.
    const struct {
        float x, expected;
    } cases[] = {{0.0f, 1}, {-0.0f, 1}, {1e-30f, 1}, {-1e-30f, -1}, {5, 1}, {-5, -1}, {kInf, 1}, {-kInf, -1}};
    for (const auto& c : cases) EXPECT_EQ(sign(c.x), c.expected) << c.x;
}

TEST(MathScalar, ApproximatelyUsesRelativeToleranceWithDenormalFloor) {
    // Around 1 the tolerance is about one millionth: a gap of 5e-7 passes and 2e-6 does not. Near
    // zero a relative tolerance shrinks to nothing, so the floor takes over: -3 and 3 denormals
    // are 6 apart, below 8. Equal infinities fail because their difference is NaN.
    const struct {
        float a, b;
        bool expected;
    } cases[] = {
        {0, 0, true},
        {1, std::nextafter(1.0f, 2.0f), true},
        {1, 1.000002f, false},
        {-1, -1.0000005f, true},
        {1e6f, 1e6f + 0.5f, true},  // tolerance scales with magnitude: 1
        {1e6f, 1e6f + 2.0f, false},
        {0, 7 * kDenorm, true},  // the absolute floor is 8 denormals, exclusive
        {0, 8 * kDenorm, false},
        {-3 * kDenorm, 3 * kDenorm, true},
        {0, 1e-38f, false},
        {1, -1, false},
        {kNaN, kNaN, false},
        {kInf, kInf, false},
        {1, kNaN, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(approximately(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must not matter, so the tolerance cannot depend on the first one
        // alone.
        EXPECT_EQ(approximately(c.b, c.a), c.expected) << "symmetric: " << c.b << " vs " << c.a;
    }
}

TEST(MathScalar, RepeatWrapsIntoHalfOpenRange) {
    // Negative input wraps upward: -10 lies in the turn that starts at -360, so it becomes 350. A
    // length of zero or less has no range to wrap into and gives 0.
    const struct {
        float t, length, expected;
    } cases[] = {
        {370, 360, 10}, {-10, 360, 350}, {360, 360, 0}, {0, 360, 0}, {-360, 360, 0},
        {725, 360, 5},  {2.5f, 1, 0.5f}, {-0.25f, 1, 0.75f},
        {-1e-9f, 360, 0},  // would round up to 360 itself
        {5, 0, 0},      {5, -2, 0},
    };
    for (const auto& c : cases) {
        const float r = repeat(c.t, c.length);
        EXPECT_FLOAT_EQ(r, c.expected) << c.t << " mod " << c.length;
        // With no positive length the half-open range is empty, so the bounds are checked for the
        // other rows.
        if (c.length > 0) {
            EXPECT_GE(r, 0.0f);
            EXPECT_LT(r, c.length);
        }
    }
    // The sign bit is read directly because -0.0f compares equal to 0.0f and would pass an
    // ordinary check.
    EXPECT_FALSE(std::signbit(repeat(-0.0f, 360))) << "no negative zero in wrapped angles";
}

TEST(MathScalar, DeltaAngleTakesTheShortWay) {
    // The result lies in (-180, 180], so a half turn comes out as +180. From 0 to 540 is one full
    // turn plus 180, and from 0 to -190 is shorter the other way, as 170.
    const struct {
        float a, b, expected;
    } cases[] = {
        {10, 350, -20}, {350, 10, 20}, {0, 180, 180},  {0, 540, 180},
        {0, -190, 170}, {90, 90, 0},   {-720, 30, 30}, {45, -45, -90},
    };
    for (const auto& c : cases) {
        const float d = deltaAngle(c.a, c.b);
        EXPECT_NEAR(d, c.expected, 1e-4f) << c.a << " -> " << c.b;
        EXPECT_GT(d, -180.0f);
        EXPECT_LE(d, 180.0f);
    }
}

TEST(MathScalar, MoveTowardsStepsAndLandsOnTarget) {
    const Ternary cases[] = {
        {0, 10, 3, 3},   {0, 10, 10, 10}, {0, 10, 12, 10}, {10, 0, 3, 7},
        {5, 5, 1, 5},    {0, -1, 0.25f, -0.25f},
        {0, 10, -2, -2},  // a negative step moves away
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(moveTowards(c.a, c.b, c.t), c.expected) << c.a << " -> " << c.b << " by " << c.t;
    }

    float x = 0;
    int steps = 0;
    // The exact comparison is the point here: x goes through about 0.3, 0.6 and 0.9, then must
    // become 1 itself. The limit of 100 keeps a failure from looping forever.
    while (x != 1.0f && steps < 100) {
        x = moveTowards(x, 1.0f, 0.3f);
        ++steps;
    }
    EXPECT_EQ(x, 1.0f) << "landing exactly matters: callers test for equality";
    EXPECT_EQ(steps, 4);
}

TEST(MathScalar, MoveTowardsAngleCrossesTheSeam) {
    // The step follows the short way round: from 350 to 10 is +20, so a step of 5 gives 355, while
    // a step of 30 covers the whole gap.
    const Ternary cases[] = {
        {350, 10, 5, 355},  // through 360, not back through 180
        {10, 350, 5, 5},
        {350, 10, 30, 10},  // close enough: exactly the target as given
        {0, 180, 90, 90},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(moveTowardsAngle(c.a, c.b, c.t), c.expected, 1e-4f) << c.a << " -> " << c.b;
    }
}

TEST(MathScalar, SmoothDampApproachesWithoutOvershootAndHonoursSpeedCap) {
    {
        // `v` is passed back in on each call and holds the current speed, so one variable must
        // stay with one motion. 200 steps of 0.02 make 4 seconds, long against a smoothing time of
        // 0.3.
        float x = 0, v = 0;
        float previous = x;
        for (int i = 0; i < 200; ++i) {
            x = smoothDamp(x, 10, v, 0.3f, kInf, 0.02f);
            ASSERT_LE(x, 10.0f) << "overshot at step " << i;
            ASSERT_GE(x, previous) << "moved backwards at step " << i;
            previous = x;
        }
        EXPECT_NEAR(x, 10, 1e-3f);
        EXPECT_NEAR(v, 0, 1e-2f);
    }
    {
        // With a cap of 2 units/s no single step may cover more than 2 * dt (plus the spring's lag).
        float x = 0, v = 0;
        for (int i = 0; i < 50; ++i) {
            const float before = x;
            x = smoothDamp(x, 1000, v, 0.1f, 2.0f, 0.02f);
            // The cap allows 2 * 0.02 = 0.04 per step; the extra 1e-5 is room for rounding.
            ASSERT_LE(x - before, 2.0f * 0.02f + 1e-5f) << "step " << i;
        }
    }
    {
        float v = 3;
        // A zero time step must leave the speed alone as well as the position, or a paused frame
        // would disturb the motion.
        EXPECT_EQ(smoothDamp(4, 10, v, 0.3f, kInf, 0), 4) << "no time, no motion";
        EXPECT_EQ(v, 3);
        const float x = smoothDamp(0, 10, v, 0, kInf, 0.02f);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(v)) << "smoothTime 0 must not divide by zero";
        EXPECT_LE(x, 10.0f);
    }
    {
        glm::vec3 p(0), v(0);
        const glm::vec3 target(3, -4, 12);
        // The vector form must settle in both position and velocity; 300 steps cover 6 seconds.
        for (int i = 0; i < 300; ++i) p = smoothDamp(p, target, v, 0.2f, kInf, 0.02f);
        EXPECT_TRUE(near(p, target, 1e-3f));
        EXPECT_LT(glm::length(v), 1e-2f);
    }
}

TEST(MathVector, AnglesBetweenDirections) {
    const glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    // Lengths do not affect the angle, and a zero vector gives 0. The 1e-30 row must still give 90
    // although its square underflows. In the last row the cosine rounds to 1 in float, so an
    // arccosine would return 0 where about 0.0057 degrees is expected.
    const struct {
        glm::vec3 from, to;
        float expected;
    } cases[] = {
        {Z, X, 90},  {Z, -Z, 180}, {X, X, 0}, {X, 5.0f * X, 0}, {Z, glm::vec3(1, 0, 1), 45},
        {glm::vec3(0), X, 0},  {X, glm::vec3(0), 0},  {glm::vec3(1e-30f, 0, 0), Y, 90},
        {X, glm::vec3(1, 1e-4f, 0), 1e-4f * kRad2Deg},  // small angles keep precision
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(angle(c.from, c.to), c.expected, 1e-4f * std::fmax(1.0f, c.expected));
    }
}

TEST(MathVector, SignedAngleIsPositiveTurningRightAboutUp) {
    const glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    // The axis decides the sign, not the size: the last row expects the full angle of about 79
    // degrees, not the 45 seen when both are flattened onto the ground. For opposite vectors the
    // cross product is zero and gives no side, and the result is +180.
    const struct {
        glm::vec3 from, to, axis;
        float expected;
    } cases[] = {
        {Z, X, Y, 90},    {X, Z, Y, -90},  {Z, -X, Y, -90}, {Z, X, -Y, -90},
        {Z, -Y, X, 90},   // pitching down about +X is positive
        {X, Y, Z, 90},    // rolling about +Z lifts the right side
        {Z, Z, Y, 0},     {Z, -Z, Y, 180},
        {Z, glm::vec3(1, 5, 1), Y, angle(Z, glm::vec3(1, 5, 1))},
    };
    for (const auto& c : cases) EXPECT_NEAR(signedAngle(c.from, c.to, c.axis), c.expected, 1e-4f);
}

TEST(MathVector, ProjectionsAndMagnitude) {
    const glm::vec3 v(3, 4, 5);
    // The length and sign of the second vector do not matter. If it is zero there is no direction
    // to take out, so project gives zero and projectOnPlane returns `v` unchanged.
    EXPECT_TRUE(near(project(v, glm::vec3(0, 2, 0)), glm::vec3(0, 4, 0), 1e-6f));
    EXPECT_TRUE(near(project(v, glm::vec3(0)), glm::vec3(0), 0));
    EXPECT_TRUE(near(projectOnPlane(v, glm::vec3(0, -3, 0)), glm::vec3(3, 0, 5), 1e-6f));
    EXPECT_TRUE(near(projectOnPlane(v, glm::vec3(0)), v, 0));
    const glm::vec3 tilted = glm::normalize(glm::vec3(1, 1, 0));
    EXPECT_NEAR(glm::dot(projectOnPlane(v, tilted), tilted), 0, 1e-5f);

    // Length 50 is scaled by 5 / 50, which keeps the direction. Shorter vectors come back
    // untouched, and a negative limit acts as 0.
    EXPECT_TRUE(near(clampMagnitude(glm::vec3(0, 30, 40), 5), glm::vec3(0, 3, 4), 1e-5f));
    EXPECT_TRUE(near(clampMagnitude(glm::vec3(0, 3, 4), 10), glm::vec3(0, 3, 4), 0));
    EXPECT_TRUE(near(clampMagnitude(glm::vec3(1, 0, 0), -1), glm::vec3(0), 0));
}

TEST(MathVector, SafeNormalizeNeverProducesNaN) {
    // Tiny and huge vectors must keep their direction, so 3e-40 and 4e-40 still give 0.6 and 0.8.
    // Input with no usable direction (zero, NaN or infinite) gives the zero vector.
    const struct {
        glm::vec3 v, expected;
    } cases[] = {
        {glm::vec3(0), glm::vec3(0)},
        {glm::vec3(0, 0, -7), glm::vec3(0, 0, -1)},
        {glm::vec3(1e-30f, 0, 0), glm::vec3(1, 0, 0)},  // squared length underflows in float
        {glm::vec3(3e-40f, 4e-40f, 0), glm::vec3(0.6f, 0.8f, 0)},
        {glm::vec3(3e30f, 4e30f, 0), glm::vec3(0.6f, 0.8f, 0)},  // squared length overflows
        {glm::vec3(kNaN, 1, 0), glm::vec3(0)},
        {glm::vec3(kInf, 0, 0), glm::vec3(0)},
    };
    for (const auto& c : cases) EXPECT_TRUE(near(safeNormalize(c.v), c.expected, 1e-5f));
}

TEST(MathVector, MoveTowardsAndEqualityOfPoints) {
    const glm::vec3 a(0), b(0, 3, 4);
    // The points are 5 apart, so a step of 1 covers a fifth of (0, 3, 4). Steps of 5 or more must
    // land on `b` exactly.
    EXPECT_TRUE(near(moveTowards(a, b, 1), glm::vec3(0, 0.6f, 0.8f), 1e-6f));
    EXPECT_EQ(moveTowards(a, b, 5), b);
    EXPECT_EQ(moveTowards(a, b, 6), b);
    // No distance and no step: a division by the distance here would give NaN.
    EXPECT_EQ(moveTowards(b, b, 0), b);

    EXPECT_TRUE(vectorsEqual(glm::vec3(1, 2, 3), glm::vec3(1, 2, 3 + 5e-6f)));  // d^2 = 2.5e-11
    EXPECT_FALSE(vectorsEqual(glm::vec3(1, 2, 3), glm::vec3(1, 2, 3 + 2e-5f)));  // d^2 = 4e-10
    EXPECT_TRUE(vectorsEqual(glm::vec3(0), glm::vec3(0)));
}

}  // namespace
}  // namespace engine
