// The shared helpers at the values the rest of the game relies on.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "foundation/constants.h"
#include "foundation/extensions.h"

using namespace foundation;

// Pins the results of the shared helpers: wrapping, clamping and rounding of numbers, smooth
// following, event calls, layer masks, transform edits, array copies and constants. The tests do
// not depend on one another; they are tables of inputs with expected results or direct calls, and
// only the transform test builds a Runtime, after resetting the engine's clock. Degenerate inputs
// such as empty ranges, infinity, NaN, events without listeners and a null array have fixed
// answers here too, which a change to the helpers has to keep.
TEST(MathExtentions, RepeatWrapsIntegersIntoTheClosedRange) {
    struct Case {
        int value, min, max, expected;
    };
    // Both ends belong to the range, so 0 to 4 has five values: 5 becomes 0, and -6 becomes -6 +
    // 10 = 4. In 1 to 3 the length is 3, and -100 + 34 * 3 = 2. The largest int is there because
    // adding anything to it in int arithmetic would overflow.
    const Case cases[] = {{5, 0, 4, 0},   {-1, 0, 4, 4},  {-6, 0, 4, 4}, {4, 0, 4, 4},   {0, 0, 4, 0},
                          {12, 0, 4, 2},  {-3, -2, 2, 2}, {7, 7, 7, 7},  {-100, 1, 3, 2}, {2147483647, 0, 4, 2},
                          {3, 5, 1, 5} /* empty range: min */};
    for (const auto& c : cases)
        EXPECT_EQ(MathExtentions::Repeat(c.value, c.min, c.max), c.expected) << c.value << " in [" << c.min << ", " << c.max << "]";
}

TEST(MathExtentions, RepeatWrapsFloatsIntoTheHalfOpenRange) {
    struct Case {
        float value, min, max, expected;
    };
    // max is outside the range here, so 4 in 0 to 4 becomes 0 and the length is 4, not 5. -190 +
    // 360 = 170, and the empty range 3 to 3 gives min.
    const Case cases[] = {{4.0f, 0.0f, 4.0f, 0.0f}, {-0.5f, 0.0f, 4.0f, 3.5f}, {9.0f, 0.0f, 4.0f, 1.0f},
                          {370.0f, 0.0f, 360.0f, 10.0f}, {-190.0f, -180.0f, 180.0f, 170.0f}, {2.0f, 3.0f, 3.0f, 3.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(MathExtentions::Repeat(c.value, c.min, c.max), c.expected, 1e-5f) << c.value;
    // Values no stepping loop could bring in range end at once.
    EXPECT_EQ(MathExtentions::Repeat(std::numeric_limits<float>::infinity(), 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(MathExtentions::Repeat(std::nanf(""), 0.0f, 1.0f), 0.0f);
    // Neighbouring floats near 1e30 are much more than 1 apart, so subtracting 1 changes nothing
    // and no particular fraction can be expected; only the range is checked.
    const float huge = MathExtentions::Repeat(1e30f, 0.0f, 1.0f);
    EXPECT_TRUE(huge >= 0.0f && huge < 1.0f);
}

TEST(MathExtentions, ClampAbsAndRounding) {
    // The sign is dropped and the size is limited, to 1 when no limits are given: -3 gives 1. With
    // 2 and 5, -7 has size 7 and gives 5.
    EXPECT_EQ(MathExtentions::AbsClamp(-3.0f), 1.0f);
    EXPECT_EQ(MathExtentions::AbsClamp(-0.25f), 0.25f);
    EXPECT_EQ(MathExtentions::AbsClamp(-7.0f, 2.0f, 5.0f), 5.0f);
    EXPECT_EQ(MathExtentions::Clamp(0.3f, 0.5f, 1.0f), 0.5f);
    EXPECT_EQ(MathExtentions::Clamp(1.5f), 1.0f);
    EXPECT_EQ(MathExtentions::Abs(-4), 4);
    // Halves go to the even neighbour, so 0.5 and 2.5 go down to 0 and 2 while 1.5 and 3.5 go up
    // to 2 and 4.
    const std::pair<float, int> rounding[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {-1.5f, -2}, {2.4f, 2}, {2.6f, 3}};
    for (auto [v, expected] : rounding) EXPECT_EQ(MathExtentions::ToInt(v), expected) << v;
}

TEST(VectorExtentions, ZeroHeightAndSuperSmoothLerp) {
    EXPECT_EQ(VectorExtentions::ZeroHeight({1, 2, 3}), glm::vec3(1, 0, 3));
    // A still target pulls the follower toward it by e^-k of the remaining gap.
    const glm::vec3 p = VectorExtentions::SuperSmoothLerp({0, 0, 0}, {10, 0, 0}, {10, 0, 0}, 0.1f, 10.0f);
    // k is 0.1 * 10 = 1, so 10 / e, about 3.68, of the gap is left and x is about 6.32.
    EXPECT_NEAR(p.x, 10.0f - 10.0f * std::exp(-1.0f), 1e-4f);
    // A target moving at constant speed is followed without growing lag.
    glm::vec3 follower(0.0f), target(0.0f);
    for (int i = 0; i < 200; ++i) {
        const glm::vec3 old = target;
        target += glm::vec3(0, 0, 0.5f);
        follower = VectorExtentions::SuperSmoothLerp(follower, old, target, 0.02f, 5.0f);
    }
    // 200 steps of 0.02 at rate 5 add up to an exponent of 20, and e^-20 is about 2e-9, so the
    // effect of the start has died out. From here the lag should hold, and it is compared with the
    // lag 200 steps later.
    const float lagAt200 = target.z - follower.z;
    for (int i = 0; i < 200; ++i) {
        const glm::vec3 old = target;
        target += glm::vec3(0, 0, 0.5f);
        follower = VectorExtentions::SuperSmoothLerp(follower, old, target, 0.02f, 5.0f);
    }
    EXPECT_NEAR(target.z - follower.z, lagAt200, 1e-3f);
    // With no time passed the product of time and rate is 0 and useless as a divisor; the answer
    // is the target's new position, not the follower's old one.
    EXPECT_EQ(VectorExtentions::SuperSmoothLerp({1, 1, 1}, {0, 0, 0}, {5, 0, 0}, 0.0f, 3.0f), glm::vec3(5, 0, 0));
}

TEST(ActionExtentions, SafeInvokeCallsListenersAndIgnoresAnEmptyEvent) {
    engine::Event<float, int> e;
    SafeInvoke(e, 1.0f, 2);  // nobody listens: nothing happens
    float got = 0;
    auto sub = e.subscribe([&](float a, int b) { got = a + static_cast<float>(b); });
    SafeInvoke(e, 1.5f, 2);
    EXPECT_FLOAT_EQ(got, 3.5f);
    engine::Event<> none;
    ActionExtentions::SafeInvoke(none);
}

TEST(MaskExtentions, LayerInMaskTestsOneBit) {
    const engine::LayerMask mask = (1 << 8) | (1 << 31);
    EXPECT_TRUE(MaskExtentions::LayerInMask(mask, 8));
    EXPECT_TRUE(MaskExtentions::LayerInMask(mask, 31));
    EXPECT_FALSE(MaskExtentions::LayerInMask(mask, 9));
    // Shifting a 32-bit int by 32 or by -1 is undefined, so layers outside 0 to 31 need an answer
    // that does not come from the shift.
    EXPECT_FALSE(MaskExtentions::LayerInMask(mask, 32));
    EXPECT_FALSE(MaskExtentions::LayerInMask(mask, -1));
}

TEST(TransformExtensions, SetOneCoordinateCheckParentAndLayers) {
    engine::Time::reset();
    engine::Runtime runtime;
    auto& s = runtime.scene();
    engine::SceneObject* grand = s.createObject("Grand");
    engine::SceneObject* parent = s.createObject("Parent", grand);
    engine::SceneObject* child = s.createObject("Child", parent);
    grand->transform().setPosition({1, 0, 0});
    TransformExtensions::SetGlobalY(child->transform(), 5);
    TransformExtensions::SetLocalZ(child->transform(), 2);
    // x is 1 although nobody set it on the child: it comes from Grand through Parent.
    EXPECT_EQ(child->transform().position(), glm::vec3(1, 5, 2));
    TransformExtensions::SetGlobalX(child->transform(), -3);
    // Local x is taken against the parent at 1: -3 - 1 = -4.
    EXPECT_FLOAT_EQ(child->transform().localPosition().x, -4.0f);
    EXPECT_TRUE(TransformExtensions::CheckParent(child->transform(), grand->transform()));
    EXPECT_TRUE(TransformExtensions::CheckParent(child->transform(), parent->transform()));
    // An object does not count as its own parent, and the next check shows that the search goes
    // upwards only.
    EXPECT_FALSE(TransformExtensions::CheckParent(child->transform(), child->transform()));
    EXPECT_FALSE(TransformExtensions::CheckParent(grand->transform(), child->transform()));
    OtherExtentions::SetLayerRecursively(*grand, 12);
    // The child is two levels below Grand, so a change limited to direct children would miss it.
    EXPECT_EQ(child->layer(), 12);
    auto* rect = child->addComponent<engine::RectTransform>();
    TransformExtensions::SetAnchoredX(*rect, 4);
    TransformExtensions::SetAnchoredZ(*rect, 9);
    EXPECT_EQ(rect->anchoredPosition3D, glm::vec3(4, 0, 9));
    // Given a component, SetActive switches off the object that carries it.
    OtherExtentions::SetActive(*rect, false);
    EXPECT_FALSE(child->activeSelf());
}

TEST(ArrayExtentions, AddReturnsALongerCopy) {
    const std::vector<int> a{1, 2};
    const auto b = ArrayExtentions::Add(a, 3);
    EXPECT_EQ(b, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a.size(), 2u);
    // The element type is spelled out because it cannot be deduced from nullptr, which counts as
    // an empty array.
    EXPECT_EQ(ArrayExtentions::Add<int>(nullptr, 7), (std::vector<int>{7}));
    EXPECT_EQ(ArrayExtentions::Add(std::vector<int>{}, 7), (std::vector<int>{7}));
}

TEST(Constants, SpeedFactorsAndValueTypes) {
    // Compared exactly: the literal is the float nearest to 3.6.
    EXPECT_EQ(C::KPHMult, 3.5999999046325684f);
    EXPECT_FLOAT_EQ(C::MPHMult, 2.236936330795288f);
    const Layer l(9);
    const int asInt = l;
    EXPECT_EQ(asInt, 9);
    const SceneField f{"", "mp1"};
    // SceneField converts to a string without a cast, and the result is its second value.
    const std::string& name = f;
    EXPECT_EQ(name, "mp1");
}
