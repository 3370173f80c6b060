// Lap counting at a start line: only crossings in the driving direction within
// the gate count, and going back over the line must be made good first.

#include <gtest/gtest.h>

#include <cmath>

#include "app/lap_counter.h"

using namespace app;

namespace {

// A gate at the origin across a road that runs along +X (the line's heading 90).
LapGate gate() {
    return LapGate::at({0, 0, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)), 20.0f, 4.0f);
}

}  // namespace

TEST(LapCounter, CountsOnlyForwardCrossingsInsideTheGate) {
    struct Case {
        const char* name;
        std::vector<glm::vec3> path;  // one sample per second
        int crossings;
    };
    const Case cases[] = {
        {"forward over the line", {{-10, 0, 0}, {-1, 0, 0}, {3, 0, 0}}, 1},
        {"backward over the line", {{10, 0, 0}, {1, 0, 0}, {-3, 0, 0}}, 0},
        {"back over it and forward again", {{-5, 0, 0}, {5, 0, 0}, {-5, 0, 0}, {5, 0, 0}}, 1},
        {"reversing before the first crossing owes it", {{5, 0, 0}, {-5, 0, 0}, {5, 0, 0}}, 0},
        {"beside the gate", {{-5, 0, 12}, {5, 0, 12}}, 0},
        {"above the gate (a bridge)", {{-5, 9, 0}, {5, 9, 0}}, 0},
        {"stopping on the line then going on", {{-5, 0, 0}, {0, 0, 0}, {0, 0, 0}, {5, 0, 0}}, 1},
        {"two laps, round the back of the gate", {{-5, 0, 0}, {5, 0, 0}, {100, 0, 50}, {-100, 0, 50}, {-5, 0, 0}, {5, 0, 0}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LapCounter counter(gate());
        int counted = 0;
        for (std::size_t i = 0; i < c.path.size(); ++i) counted += counter.update(static_cast<double>(i), c.path[i]) ? 1 : 0;
        EXPECT_EQ(counted, c.crossings);
        EXPECT_EQ(static_cast<int>(counter.crossings().size()), c.crossings);
    }
}

TEST(LapCounter, TimesLapsBetweenInterpolatedCrossings) {
    LapCounter counter(gate());
    // Crosses at 1.25 s (from -1 to 3 between 1 s and 2 s), then 61.5 s and 122 s.
    const std::pair<double, glm::vec3> samples[] = {
        {0, {-5, 0, 0}}, {1, {-1, 0, 0}}, {2, {3, 0, 0}}, {30, {500, 0, 100}}, {45, {-500, 0, 100}},
        {61, {-2, 0, 1}}, {62, {2, 0, 1}}, {75, {300, 0, -80}}, {90, {-300, 0, -80}}, {121, {-4, 0, -2}}, {123, {4, 0, -2}}};
    for (const auto& [t, p] : samples) counter.update(t, p);
    ASSERT_EQ(counter.crossings().size(), 3u);
    EXPECT_NEAR(counter.crossings()[0], 1.25, 1e-6);
    EXPECT_EQ(counter.lapsCompleted(), 2) << "the first crossing starts the first lap";
    const auto laps = counter.lapTimes();
    ASSERT_EQ(laps.size(), 2u);
    EXPECT_NEAR(laps[0], 61.5 - 1.25, 1e-6);
    EXPECT_NEAR(laps[1], 122.0 - 61.5, 1e-6);
}

TEST(LapGate, LiesFlatAcrossTheLineHeading) {
    // A line object pitched down a slope still counts along the road's heading.
    const glm::quat pitched = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)) *
                              glm::angleAxis(glm::radians(8.0f), glm::vec3(1, 0, 0));
    const LapGate g = LapGate::at({1, 2, 3}, pitched, 16.0f, 4.0f);
    EXPECT_NEAR(g.forward.y, 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(g.forward), 1.0f, 1e-5f);
    EXPECT_NEAR(g.forward.x, std::sin(glm::radians(30.0f)), 1e-5f);
    EXPECT_NEAR(glm::dot(g.forward, g.right), 0.0f, 1e-6f);
    EXPECT_GT(g.right.x, 0.0f) << "right of a heading of 30 degrees points +X";
    EXPECT_FLOAT_EQ(g.halfWidth, 8.0f);
}
