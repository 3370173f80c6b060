// The frame cap and the screen's keep-awake, as the game and the options menu set them.

#include <gtest/gtest.h>

#include "engine/platform/window_settings.h"

using namespace engine;

namespace {

TEST(PlatformSettings, TargetFrameRateAndScreenSleep) {
    const int savedRate = platform::targetFrameRate();
    const bool savedKeep = platform::keepScreenOn();
    struct Case {
        int set;
        int expected;
    } cases[] = {{60, 60}, {30, 30}, {0, -1}, {-5, -1}};
    for (const auto& c : cases) {
        platform::setTargetFrameRate(c.set);
        EXPECT_EQ(platform::targetFrameRate(), c.expected) << c.set;
    }
    platform::setKeepScreenOn(false);
    EXPECT_FALSE(platform::keepScreenOn());
    platform::setKeepScreenOn(true);
    EXPECT_TRUE(platform::keepScreenOn());
    platform::setTargetFrameRate(savedRate);
    platform::setKeepScreenOn(savedKeep);
}

}  // namespace
