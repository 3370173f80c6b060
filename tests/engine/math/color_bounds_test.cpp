/*
 * Checks the colour and bounding box value types through literal inputs and expected results. The
 * colour tests cover arithmetic, clamped interpolation and tolerant equality, and the other colour
 * checks compare through that equality. The box tests start from a centre and a full size, then
 * follow the derived corners as the box grows and is asked about points.
 */
#include <gtest/gtest.h>

#include "engine/math/bounds.h"
#include "engine/math/color.h"

namespace engine {
namespace {

TEST(MathColor, ArithmeticAndNamedColours) {
    EXPECT_EQ(Color(0.2f, 0.4f, 0.6f, 0.8f) * 0.5f, Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(2.0f * Color(0.2f, 0.4f, 0.6f, 0.5f), Color(0.4f, 0.8f, 1.2f, 1.0f)) << "HDR values are kept";
    EXPECT_EQ(Color::red() * Color(0.5f, 1, 1, 0.25f), Color(0.5f, 0, 0, 0.25f));
    // The second alpha is given as 0 because the three-argument form adds 1, which would bring the
    // sum to 2.
    EXPECT_EQ(Color(0.1f, 0.2f, 0.3f) + Color(0.1f, 0.1f, 0.1f, 0.0f), Color(0.2f, 0.3f, 0.4f, 1.0f));
    EXPECT_EQ(Color(), Color::clear());
    EXPECT_EQ(Color(1, 1, 1).a, 1.0f) << "alpha defaults to opaque";
    EXPECT_EQ(Color::black(), Color(0, 0, 0, 1));
    EXPECT_FALSE(Color::black() == Color::clear()) << "alpha takes part in equality";
    EXPECT_EQ(Color(Color::white().toVec4()), Color::white());
}

TEST(MathColor, LerpIsClampedPerChannel) {
    const struct {
        float t;
        Color expected;
    } cases[] = {
        {0.5f, Color(0.5f, 0.5f, 0.5f, 1)},
        {-1.0f, Color::black()},
        {3.0f, Color::white()},
    };
    for (const auto& c : cases) EXPECT_EQ(lerp(Color::black(), Color::white(), c.t), c.expected) << c.t;
    // Alpha is blended like the other channels: a quarter of the way from 0 to 1 gives 0.25 in
    // both red and alpha.
    EXPECT_EQ(lerp(Color::clear(), Color::red(), 0.25f), Color(0.25f, 0, 0, 0.25f));
}

TEST(MathColor, EqualityToleratesRoundingOnly) {
    EXPECT_EQ(Color(0.3f, 0.3f, 0.3f), Color(0.1f + 0.2f, 0.3f, 0.3f));
    EXPECT_FALSE(Color(0.3f, 0.3f, 0.3f) == Color(0.3001f, 0.3f, 0.3f));
}

TEST(MathBounds, CornersAndSize) {
    // The second argument is the full size, so the extents are half of it: 4, 6, 8 become 2, 3, 4.
    // The low corner is then 1-2, 2-3, 3-4, which is -1 on each axis.
    const Bounds b(glm::vec3(1, 2, 3), glm::vec3(4, 6, 8));
    EXPECT_EQ(b.extents, glm::vec3(2, 3, 4));
    EXPECT_EQ(b.min(), glm::vec3(-1, -1, -1));
    EXPECT_EQ(b.max(), glm::vec3(3, 5, 7));
    EXPECT_EQ(b.size(), glm::vec3(4, 6, 8));
    const Bounds same = Bounds::fromMinMax(b.min(), b.max());
    EXPECT_EQ(same.center, b.center);
    EXPECT_EQ(same.extents, b.extents);
}

TEST(MathBounds, EncapsulateOnlyGrows) {
    Bounds b(glm::vec3(0), glm::vec3(2));
    b.encapsulate(glm::vec3(0.5f, 0.5f, 0.5f));  // already inside
    EXPECT_EQ(b.min(), glm::vec3(-1));
    EXPECT_EQ(b.max(), glm::vec3(1));

    // Each axis grows by itself: x raises the maximum to 3, y lowers the minimum to -2, and z = 0
    // is already covered.
    b.encapsulate(glm::vec3(3, -2, 0));
    EXPECT_EQ(b.min(), glm::vec3(-1, -2, -1));
    EXPECT_EQ(b.max(), glm::vec3(3, 1, 1));

    // This box spans 9 to 11 in z, so its far face sets the new maximum.
    b.encapsulate(Bounds(glm::vec3(0, 0, 10), glm::vec3(2)));
    EXPECT_EQ(b.min(), glm::vec3(-1, -2, -1));
    EXPECT_EQ(b.max(), glm::vec3(3, 1, 11));

    Bounds point;  // a zero-size box at the origin grows from there
    point.encapsulate(glm::vec3(2, 0, 0));
    EXPECT_EQ(point.center, glm::vec3(1, 0, 0));
    EXPECT_EQ(point.size(), glm::vec3(2, 0, 0));
}

TEST(MathBounds, ContainsIncludesTheSurface) {
    // Half the size is (1, 2, 3), so that point and its negative are exact corners.
    const Bounds b(glm::vec3(0), glm::vec3(2, 4, 6));
    const struct {
        glm::vec3 point;
        bool inside;
    } cases[] = {
        {glm::vec3(0), true},           {glm::vec3(1, 2, 3), true},     {glm::vec3(-1, -2, -3), true},
        {glm::vec3(1.001f, 0, 0), false}, {glm::vec3(0, -2.001f, 0), false}, {glm::vec3(0, 0, 3.5f), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(b.contains(c.point), c.inside) << c.point.x << ", " << c.point.y << ", " << c.point.z;
    }
}

}  // namespace
}  // namespace engine
