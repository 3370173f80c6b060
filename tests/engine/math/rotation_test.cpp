/*
 * Checks the quaternion helpers by what they do to directions and by comparing whole rotations,
 * since a quaternion and its negative turn things alike. The Euler tests come first and fix the
 * axis signs and the order of turns; later tests lean on that conversion to build their inputs and
 * expected results. Grids of angles cover ordinary rotations, and separate tables hold the awkward
 * ones: straight up or down, opposite directions, zero vectors and very small angles.
 */
#include <cmath>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "engine/math/math.h"

namespace engine {
namespace {

const glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
// The scalar part comes first, so this is the rotation that changes nothing.
const glm::quat kIdentity(1, 0, 0, 0);

::testing::AssertionResult near(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f) {
    // A NaN distance fails this comparison, so a broken rotation cannot pass. The default
    // tolerance suits unit vectors.
    if (glm::length(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                         << ") is not within " << tolerance << " of (" << expected.x
                                         << ", " << expected.y << ", " << expected.z << ")";
}

::testing::AssertionResult sameRotation(const glm::quat& actual, const glm::quat& expected) {
    // This accepts `q` and `-q` as equal, so it must not be used where the exact components
    // matter.
    if (rotationsEqual(actual, expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << angleBetween(actual, expected)
                                         << " degrees; got (w " << actual.w << ", " << actual.x << ", "
                                         << actual.y << ", " << actual.z << ")";
}

TEST(MathRotation, EulerAxesFollowTheLeftHandedNaming) {
    // In the {90, 90, 0} row, pitch leaves X alone and yaw then carries it to -Z. With yaw first,
    // X would go to -Z and pitch would lift it to Y, so the row tells the two orders apart.
    const struct {
        glm::vec3 euler, input, expected;
        const char* meaning;
    } cases[] = {
        {{0, 90, 0}, Z, X, "positive yaw turns forward to the right"},
        {{90, 0, 0}, Z, -Y, "positive pitch tips forward down"},
        {{0, 0, 90}, X, Y, "positive roll lifts the right side"},
        {{0, -90, 0}, Z, -X, "negative yaw turns left"},
        {{0, 180, 0}, X, -X, "half turn"},
        // Order: roll first, then pitch, then yaw. Each case would land elsewhere in another order.
        {{90, 90, 0}, X, -Z, "pitch before yaw"},
        {{0, 90, 90}, X, Y, "roll before yaw"},
        {{90, 0, 90}, X, Z, "roll before pitch"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(near(eulerToQuat(c.euler) * c.input, c.expected)) << c.meaning;
    }
}

TEST(MathRotation, EulerRoundTripsThroughQuaternion) {
    // These rows sit at or near a pitch of 90, use angles beyond one turn, or have a pitch of 180,
    // which comes back as a different triple.
    std::vector<glm::vec3> angles = {
        {0, 0, 0},      {10, 20, 30},   {-10, -20, -30}, {89.999f, 45, 10}, {90, 45, 10},   {-90, 45, 10},
        {90, 0, 0},     {270, 200, 0},  {0, 359.9f, 0},  {720, -450, 1e-3f}, {45, 180, 180}, {-89.9f, 10, 350}, {89.99999f, 30, 20},
        {180, 0, 0},    {0, 0, 180},    {30, 0, 180},
    };
    // The steps are exact in float, so both poles are really reached: 13 pitches, 8 yaws and 6
    // rolls give 624 more cases.
    for (float pitch = -90; pitch <= 90; pitch += 15)
        for (float yaw = 0; yaw < 360; yaw += 45)
            for (float roll = 0; roll < 360; roll += 60) angles.emplace_back(pitch, yaw, roll);

    for (const glm::vec3& e : angles) {
        const glm::quat q = eulerToQuat(e);
        const glm::vec3 back = quatToEuler(q);
        SCOPED_TRACE(testing::Message() << "euler (" << e.x << ", " << e.y << ", " << e.z << ") -> (" << back.x
                                        << ", " << back.y << ", " << back.z << ")");
        for (int i = 0; i < 3; ++i) {
            // Angles come back in [0, 360), so a pitch of -30 is reported as 330.
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // This must hold for each case, even where the angles differ: (180, 0, 0) is the same
        // rotation as (0, 180, 180).
        EXPECT_TRUE(sameRotation(eulerToQuat(back), q));
        // Away from straight up/down and with |pitch| < 90 the angles themselves come back.
        if (std::fabs(e.x) < 89.0f) {
            // Compared as a wrapped difference, since -10 and 350 are one angle and a value near 0
            // may come back just under 360.
            EXPECT_NEAR(deltaAngle(back.x, e.x), 0, 1e-3f);
            EXPECT_NEAR(deltaAngle(back.y, e.y), 0, 1e-3f);
            EXPECT_NEAR(deltaAngle(back.z, e.z), 0, 1e-3f);
        }
    }
}

TEST(MathRotation, EulerAtPitchSingularityPutsTurnIntoYaw) {
    // At this pitch yaw and roll turn about the same line, so the quaternion no longer holds them
    // apart. The conversion settles it by reporting roll as 0.
    const glm::vec3 back = quatToEuler(eulerToQuat({90, 30, 20}));
    EXPECT_NEAR(back.x, 90, 1e-3f);
    EXPECT_NEAR(back.z, 0, 1e-3f);
    EXPECT_NEAR(back.y, 10, 1e-3f);  // looking straight down, yaw 30 after roll 20 is a net 10
}

TEST(MathRotation, LookRotationPointsZAlongForwardAndKeepsUpUpright) {
    // Neither vector has to be unit length, and the up hint need not be perpendicular to forward;
    // Z with X as up asks for a roll.
    const struct {
        glm::vec3 forward, up;
    } cases[] = {
        {Z, Y},       {X, Y},        {-Z, Y},        {glm::vec3(1, 1, 1), Y}, {glm::vec3(0, -1, 0.01f), Y},
        {Z, X},       {glm::vec3(3, 0, 4), glm::vec3(0, 5, 0)},  {-X, glm::vec3(0.2f, 1, 0.3f)},
    };
    for (const auto& c : cases) {
        const glm::quat q = lookRotation(c.forward, c.up);
        const glm::vec3 f = glm::normalize(c.forward);
        SCOPED_TRACE(testing::Message() << "forward (" << f.x << ", " << f.y << ", " << f.z << ")");
        EXPECT_NEAR(glm::length(q), 1, 1e-5f);
        EXPECT_TRUE(near(forward(q), f));
        // Up lies in the plane of forward and the hint, on the hint's side.
        const glm::vec3 u = up(q);
        EXPECT_NEAR(glm::dot(u, f), 0, 1e-5f);
        // A zero triple product puts up in the plane of forward and the hint. It would also hold
        // for an upside-down result, which the sign check after it rules out.
        EXPECT_NEAR(glm::dot(u, glm::cross(c.up, f)), 0, 1e-4f);
        EXPECT_GT(glm::dot(u, c.up), 0);
        // The order of the cross product matters: Y x Z is X, and swapping the two would describe
        // left.
        EXPECT_TRUE(near(right(q), glm::normalize(glm::cross(c.up, f)), 1e-4f));
    }

    EXPECT_TRUE(sameRotation(lookRotation(X), eulerToQuat({0, 90, 0})));
    EXPECT_TRUE(sameRotation(lookRotation(-Z), eulerToQuat({0, 180, 0})));
    // Forward is parallel to the default up here, so the hint cannot fix the heading; a plain
    // pitch of 90 without yaw is expected.
    EXPECT_TRUE(sameRotation(lookRotation(-Y), eulerToQuat({90, 0, 0})));
    EXPECT_TRUE(sameRotation(lookRotation(Z, X), eulerToQuat({0, 0, -90})));
}

TEST(MathRotation, LookRotationDegenerateInputs) {
    EXPECT_TRUE(sameRotation(lookRotation(glm::vec3(0)), kIdentity));
    // Forward parallel to up: still a proper rotation with +Z along forward.
    for (const glm::vec3& f : {Y, -Y, glm::vec3(0, 7, 0)}) {
        // A zero hint is as little help as a parallel one. The roll is then arbitrary, so just the
        // unit length and the forward direction are checked.
        for (const glm::vec3& hint : {Y, glm::vec3(0)}) {
            const glm::quat q = lookRotation(f, hint);
            EXPECT_NEAR(glm::length(q), 1, 1e-5f);
            EXPECT_TRUE(near(forward(q), glm::normalize(f)));
        }
    }
}

TEST(MathRotation, LookRotationRebuildsAnyRotationFromItsAxes) {
    // Both axes are needed: forward alone would lose the roll. Pitch stops at 80 either way, clear
    // of the poles.
    for (float pitch = -80; pitch <= 80; pitch += 20)
        for (float yaw = 0; yaw < 360; yaw += 30)
            for (float roll = 0; roll < 360; roll += 90) {
                const glm::quat q = eulerToQuat({pitch, yaw, roll});
                EXPECT_TRUE(sameRotation(lookRotation(forward(q), up(q)), q))
                    << pitch << ", " << yaw << ", " << roll;
            }
}

TEST(MathRotation, InterpolationIsClampedAndTakesTheShortArc) {
    const glm::quat a = kIdentity;
    const glm::quat b = eulerToQuat({0, 90, 0});
    using Interpolate = glm::quat (*)(const glm::quat&, const glm::quat&, float);
    // Both functions have the same signature, so one set of checks covers what they have in
    // common.
    const struct {
        Interpolate function;
        const char* name;
    } functions[] = {{&nlerp, "nlerp"}, {&slerp, "slerp"}};
    for (const auto& fn : functions) {
        SCOPED_TRACE(fn.name);
        EXPECT_TRUE(sameRotation(fn.function(a, b, 0.5f), eulerToQuat({0, 45, 0})));
        EXPECT_TRUE(sameRotation(fn.function(a, b, -1.0f), a));
        EXPECT_TRUE(sameRotation(fn.function(a, b, 2.0f), b));
        // -b is the same rotation; the result must not swing the long way round.
        EXPECT_TRUE(sameRotation(fn.function(a, -b, 0.5f), eulerToQuat({0, 45, 0})));
        // A straight blend of two unit quaternions is shorter than 1, so nlerp has to normalise
        // its result.
        EXPECT_NEAR(glm::length(fn.function(a, b, 0.3f)), 1, 1e-6f);
        // With equal ends the angle between them is zero, and the usual slerp formula would divide
        // by its sine.
        EXPECT_TRUE(sameRotation(fn.function(b, b, 0.7f), b));
    }
    // slerp's angle grows linearly with t; nlerp's lags near the ends of a wide arc.
    EXPECT_NEAR(angleBetween(a, slerp(a, eulerToQuat({0, 160, 0}), 0.25f)), 40, 1e-3f);
    // A quarter of 160 degrees is 40, but nlerp reaches only about 34.5 here.
    EXPECT_LT(angleBetween(a, nlerp(a, eulerToQuat({0, 160, 0}), 0.25f)), 39.0f);
}

TEST(MathRotation, RotateTowardsStepsByAtMostMaxDegrees) {
    const glm::quat from = eulerToQuat({10, 20, 30});
    const glm::quat to = eulerToQuat({-40, 100, 0});
    const float total = angleBetween(from, to);
    // The checks below take off 10 degrees, so the two rotations must be well apart.
    ASSERT_GT(total, 30);

    const glm::quat step = rotateTowards(from, to, 10);
    EXPECT_NEAR(angleBetween(from, step), 10, 1e-3f);
    // The two parts add up to the total, which shows that the step lies on the shortest arc.
    EXPECT_NEAR(angleBetween(step, to), total - 10, 1e-3f);

    glm::quat q = from;
    int steps = 0;
    // This compares components, not rotations, so the last step has to return `to` itself and not
    // something close to it or its negative.
    while (!(q == to) && steps < 100) {
        q = rotateTowards(q, to, 7);
        ++steps;
    }
    EXPECT_EQ(q, to) << "lands exactly on the target";
    // The last step may be a short one: 30 degrees would take four steps of 7 and one of 2, five
    // in all.
    EXPECT_EQ(steps, static_cast<int>(std::ceil(total / 7)));
}

TEST(MathRotation, AngleBetweenRotations) {
    // For 0.01 degrees the dot product rounds to 1 in float, and its arccosine would be 0. The
    // tolerance of 1e-3 is tight enough to notice that.
    const struct {
        glm::quat a, b;
        float expected;
    } cases[] = {
        {kIdentity, eulerToQuat({0, 90, 0}), 90},
        {kIdentity, -kIdentity, 0},  // same rotation, opposite sign
        {kIdentity, eulerToQuat({0, 180, 0}), 180},
        {eulerToQuat({0, 350, 0}), eulerToQuat({0, 10, 0}), 20},
        {kIdentity, eulerToQuat({0.01f, 0, 0}), 0.01f},  // precise where acos(dot) is not
        {eulerToQuat({30, 0, 0}), eulerToQuat({30, 0, 0}), 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(angleBetween(c.a, c.b), c.expected, 1e-3f * std::fmax(1.0f, c.expected));
}

TEST(MathRotation, FromToRotationTurnsOneDirectionOntoAnother) {
    // Exactly opposite vectors have a zero cross product, so a perpendicular axis has to be chosen
    // for them. The last row is almost opposite but still has an axis of its own.
    const struct {
        glm::vec3 a, b;
    } cases[] = {
        {Z, X}, {X, Z}, {Z, glm::vec3(1, 1, 1)}, {glm::vec3(2, 0, 0), glm::vec3(0, -3, 0)},
        {Z, Z}, {Z, -Z}, {Y, -Y}, {X, -X}, {glm::vec3(1, 2, 3), glm::vec3(-1, -2, -3)},
        {Z, glm::vec3(1e-4f, 0, -1)},
    };
    for (const auto& c : cases) {
        const glm::quat q = fromToRotation(c.a, c.b);
        EXPECT_NEAR(glm::length(q), 1, 1e-5f);
        EXPECT_TRUE(near(q * glm::normalize(c.a), glm::normalize(c.b), 1e-4f));
        // Many rotations carry `a` onto `b`, differing in twist about `b`. Requiring the turn to
        // equal the angle between them leaves no room for extra twist.
        EXPECT_NEAR(angleBetween(kIdentity, q), angle(c.a, c.b), 1e-2f) << "shortest turn";
    }
    // Turning around from forward keeps the car upright: about up, not about right.
    EXPECT_TRUE(near(up(fromToRotation(Z, -Z)), Y));
    EXPECT_TRUE(sameRotation(fromToRotation(glm::vec3(0), X), kIdentity));
}

TEST(MathRotation, AxisAngleInverseAndBasis) {
    // The axis may have any length; a zero axis names no direction and gives the identity.
    EXPECT_TRUE(sameRotation(angleAxis(90, glm::vec3(0, 2, 0)), eulerToQuat({0, 90, 0})));
    EXPECT_TRUE(sameRotation(angleAxis(90, glm::vec3(0)), kIdentity));
    const glm::quat q = eulerToQuat({15, 70, -20});
    EXPECT_TRUE(sameRotation(q * inverse(q), kIdentity));
    // This order matches Y x Z = X, so it fails if a rotation ever mirrors its axes.
    EXPECT_TRUE(near(glm::cross(up(q), forward(q)), right(q)));
    EXPECT_TRUE(rotationsEqual(q, -q));
    // Half a degree must already count as different, which keeps the tolerance used throughout
    // these tests meaningful.
    EXPECT_FALSE(rotationsEqual(q, q * eulerToQuat({0, 0.5f, 0})));
}

}  // namespace
}  // namespace engine
