// Quality levels: names, bounds, and that higher levels really spend more.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/quality.h"

using namespace engine;

namespace {

// Checks the table of quality levels: its names match its count, choosing a level switches the
// active settings, requests outside the range are limited with a warning, and costs never fall
// from one level to the next. The chosen level outlives a single test, so the fixture reads it
// before each test and sets it back afterwards. Without that, a test that ends on another level
// would change the one the next test starts from.
class RenderQuality : public ::testing::Test {
protected:
    void SetUp() override { saved = quality::level(); }
    void TearDown() override { quality::setLevel(saved); }
    int saved = 0;
};

TEST_F(RenderQuality, NamesRunFromLowestToHighest) {
    const auto& names = quality::names();
    ASSERT_EQ(static_cast<int>(names.size()), quality::count());
    for (const char* expected : {"Low", "Medium", "High"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    // Iterators compare by position, so this puts Low ahead of High in the list.
    EXPECT_LT(std::find(names.begin(), names.end(), "Low"), std::find(names.begin(), names.end(), "High"));
}

TEST_F(RenderQuality, EveryLevelCanBeChosen) {
    for (int i = 0; i < quality::count(); ++i) {
        quality::setLevel(i);
        EXPECT_EQ(quality::level(), i);
        // Compares addresses, not values: the active settings must be the level's own entry, not a
        // copy.
        EXPECT_EQ(&quality::settings(), &quality::settingsFor(i));
    }
}

TEST_F(RenderQuality, OutOfRangeLevelsAreLimitedWithAWarning) {
    struct Case {
        int requested;
        int expected;
    } cases[] = {{-1, 0}, {-1000, 0}, {quality::count(), quality::count() - 1}, {1 << 30, quality::count() - 1}};
    for (const auto& c : cases) {
        // Declared inside the loop so that each request has its own capture and cannot pass on an
        // earlier one's warning.
        LogCapture log;
        quality::setLevel(c.requested);
        EXPECT_EQ(quality::level(), c.expected) << c.requested;
        EXPECT_TRUE(log.contains(LogLevel::Warning, "does not exist")) << c.requested;
    }
}

TEST_F(RenderQuality, HigherLevelsNeverSpendLess) {
    // Starts at 1 because each level is compared with the one below; equal values pass.
    for (int i = 1; i < quality::count(); ++i) {
        const auto& lo = quality::settingsFor(i - 1);
        const auto& hi = quality::settingsFor(i);
        EXPECT_GE(hi.shadowMapSize, lo.shadowMapSize) << i;
        EXPECT_GE(hi.shadowDistance, lo.shadowDistance) << i;
        EXPECT_GE(hi.msaaSamples, lo.msaaSamples) << i;
        EXPECT_GE(hi.particleBudget, lo.particleBudget) << i;
        EXPECT_GE(hi.maxLocalLights, lo.maxLocalLights) << i;
        EXPECT_GE(hi.renderScale, lo.renderScale) << i;
        EXPECT_GE(hi.skyDetail, lo.skyDetail) << i;
        EXPECT_GE(hi.anisotropy, lo.anisotropy) << i;
        EXPECT_GE(hi.surfaceDetail, lo.surfaceDetail) << i;
    }
    for (int i = 0; i < quality::count(); ++i) {
        EXPECT_GT(quality::settingsFor(i).renderScale, 0.0f) << i;
        EXPECT_LE(quality::settingsFor(i).renderScale, 1.0f) << i;
    }
    // The default draws at the window's own resolution.
    EXPECT_EQ(quality::settingsFor(quality::level()).renderScale, 1.0f);
    // The loop above would accept levels that are all alike, so these three settings must really
    // grow between the two ends.
    const auto& lowest = quality::settingsFor(0);
    const auto& highest = quality::settingsFor(quality::count() - 1);
    EXPECT_LT(lowest.shadowMapSize, highest.shadowMapSize);
    EXPECT_LT(lowest.msaaSamples, highest.msaaSamples);
    EXPECT_LT(lowest.particleBudget, highest.particleBudget);
}

}  // namespace
