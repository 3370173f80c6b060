// Geometry of partly filled images.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/image_geometry.h"

using namespace engine;

namespace {

const Rect kRect(10, 20, 200, 100);

Rect boundsOf(const std::vector<glm::vec2>& p) {
    glm::vec2 lo(INFINITY), hi(-INFINITY);
    for (const auto& v : p) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    return Rect(lo, hi - lo);
}

struct LinearCase {
    FillMethod method;
    int origin;
    float amount;
    Rect covered;
};

TEST(UiImageFill, LinearFillsGrowFromTheirOrigin) {
    const LinearCase cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, Rect(10, 20, 50, 100)},
        {FillMethod::Horizontal, 1, 0.25f, Rect(160, 20, 50, 100)},
        {FillMethod::Vertical, 0, 0.5f, Rect(10, 20, 200, 50)},
        {FillMethod::Vertical, 1, 0.1f, Rect(10, 110, 200, 10)},
        {FillMethod::Horizontal, 0, 1.0f, Rect(10, 20, 200, 100)},
        {FillMethod::Horizontal, 0, 3.0f, Rect(10, 20, 200, 100)},
        {FillMethod::Vertical, 9, 0.5f, Rect(10, 20, 200, 50)},
    };
    for (const auto& c : cases) {
        std::vector<glm::vec2> tris;
        buildFillTriangles(kRect, {c.method, c.origin, c.amount, true}, tris);
        const Rect b = boundsOf(tris);
        EXPECT_NEAR(b.min.x, c.covered.min.x, 1e-3f) << static_cast<int>(c.method) << " " << c.origin << " " << c.amount;
        EXPECT_NEAR(b.min.y, c.covered.min.y, 1e-3f);
        EXPECT_NEAR(b.size.x, c.covered.size.x, 1e-3f);
        EXPECT_NEAR(b.size.y, c.covered.size.y, 1e-3f);
        EXPECT_NEAR(trianglesArea(tris), c.covered.size.x * c.covered.size.y, 1e-2f);
    }
}

TEST(UiImageFill, NothingToDrawForEmptyFillsOrRectangles) {
    for (float amount : {0.0f, -1.0f, std::nanf("")}) {
        for (FillMethod m : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial360}) {
            std::vector<glm::vec2> tris;
            buildFillTriangles(kRect, {m, 0, amount, true}, tris);
            EXPECT_TRUE(tris.empty()) << amount;
        }
    }
    std::vector<glm::vec2> tris;
    buildFillTriangles(Rect(0, 0, 0, 10), {FillMethod::Radial360, 0, 0.5f, true}, tris);
    EXPECT_TRUE(tris.empty());
}

// Each eighth of a radial fill passes a corner or an edge middle, so its area
// is exactly that share of the rectangle, whatever the rectangle's shape.
TEST(UiImageFill, RadialAreaAtEveryEighth) {
    for (int origin = 0; origin < 4; ++origin)
        for (bool clockwise : {true, false})
            for (int eighth = 1; eighth <= 8; ++eighth) {
                std::vector<glm::vec2> tris;
                const float amount = static_cast<float>(eighth) / 8.0f;
                buildFillTriangles(kRect, {FillMethod::Radial360, origin, amount, clockwise}, tris);
                EXPECT_NEAR(trianglesArea(tris), amount * 200.0f * 100.0f, 1e-1f) << origin << " " << clockwise << " " << eighth;
                for (const auto& p : tris) EXPECT_TRUE(Rect(kRect.min - 1e-3f, kRect.size + 2e-3f).contains(p));
            }
}

struct HalfCase {
    int origin;
    bool clockwise;
    Rect half;  // the half a 0.5 radial fill covers
};

TEST(UiImageFill, RadialHalfFillsSweepTheRightWay) {
    // On screen (y up) clockwise from the bottom passes the left edge first.
    const HalfCase cases[] = {
        {0, true, Rect(10, 20, 100, 100)},   {0, false, Rect(110, 20, 100, 100)}, {1, true, Rect(10, 20, 200, 50)},
        {1, false, Rect(10, 70, 200, 50)},   {2, true, Rect(110, 20, 100, 100)},  {3, true, Rect(10, 70, 200, 50)},
    };
    for (const auto& c : cases) {
        std::vector<glm::vec2> tris;
        buildFillTriangles(kRect, {FillMethod::Radial360, c.origin, 0.5f, c.clockwise}, tris);
        const Rect b = boundsOf(tris);
        EXPECT_NEAR(b.min.x, c.half.min.x, 1e-3f) << c.origin << " " << c.clockwise;
        EXPECT_NEAR(b.min.y, c.half.min.y, 1e-3f) << c.origin << " " << c.clockwise;
        EXPECT_NEAR(b.size.x, c.half.size.x, 1e-3f) << c.origin << " " << c.clockwise;
        EXPECT_NEAR(b.size.y, c.half.size.y, 1e-3f) << c.origin << " " << c.clockwise;
    }
}

TEST(UiImageFill, RadialFillGrowsWithTheAmount) {
    float previous = 0.0f;
    for (int i = 1; i <= 100; ++i) {
        std::vector<glm::vec2> tris;
        buildFillTriangles(kRect, {FillMethod::Radial360, 0, static_cast<float>(i) / 100.0f, true}, tris);
        const float area = trianglesArea(tris);
        EXPECT_GT(area, previous) << i;
        previous = area;
    }
}

}  // namespace
