// The walk a new player takes, in the real window with injected keys and
// clicks: the menu, free drive, 100 m down the road, pause, resume, F1, N,
// back to the menu and into car smashing. The pictures are checked: the menu
// is more than its backdrop, the pause menu darkens the drive and shows its
// panel, F1 brings the help panel; free drive and car smashing start in the
// yellow sports car, and N moves to the ring road's racer (yellow too, so the
// headless walk tells the cars apart by name).
//
// Runs inside a virtual display (see run_in_virtual_display.sh).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include "app/command_line.h"
#include "app/window_runner.h"
#include "engine/platform/preferences.h"
#include "engine/render/texture.h"
#include "support/picture.h"
#include "game/help_overlay.h"

namespace {

constexpr int kWidth = 640, kHeight = 360;  // half the layouts' 1280 x 720
constexpr float kFrameDt = 0.02f;
constexpr std::uint64_t kEvery = 25;  // frames between pictures: every half second

using window_test::Picture;
using window_test::Rgb;

// The panels: dark blue-grey, blended over the scene.
bool panelDark(Rgb c) { return std::max({c.r, c.g, c.b}) < 90 && c.b >= c.r; }
bool whiteText(Rgb c) { return std::min({c.r, c.g, c.b}) > 170; }
bool redPaint(Rgb c) { return c.r > 90 && c.r > 2.2f * c.g && c.r > 2.2f * c.b; }
bool yellowPaint(Rgb c) { return c.r > 140 && c.g > 95 && c.b < 110 && c.r >= c.g && c.g > 1.5f * c.b; }

// Clicks in the layouts' 1280 x 720 pixels, halved for this window.
std::string keyScript() {
    auto click = [](double at, int x, int y) {
        char buf[96];
        std::snprintf(buf, sizeof buf, R"({"at": %.2f, "click": [%d, %d]})", at, x * kWidth / 1280, y * kHeight / 720);
        return std::string(buf);
    };
    auto tap = [](double at, const char* key) {
        char buf[160];
        std::snprintf(buf, sizeof buf, R"({"at": %.2f, "press": "<Keyboard>/%s"}, {"at": %.2f, "release": "<Keyboard>/%s"})", at, key,
                      at + 0.1, key);
        return std::string(buf);
    };
    return std::string(R"({"keys": [)") + click(1.0, 228, 220) +                                  // Free drive
           R"(, {"at": 2.0, "press": "<Keyboard>/w"}, {"at": 11.0, "release": "<Keyboard>/w"}, )" +  // 100 m and more
           tap(11.5, "escape") + ", " + tap(13.0, "escape") + ", " + tap(14.0, "f1") + ", " + tap(15.0, "f1") + ", " +
           tap(15.5, "n") + ", " + tap(17.0, "escape") + ", " + click(17.5, 640, 424) + ", " +  // Back to menu
           click(19.0, 228, 282) + "]}";                                                        // Car smashing
}

TEST(MenuWalkthroughWindow, MenuDrivePauseHelpNextCarAndBackAreDrawn) {
    const auto dir = std::filesystem::temp_directory_path() / ("menu_walk_window_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::setPreferencesFolder(dir / "config");
    game::HelpOverlay::ResetFirstDrive();
    std::ofstream(dir / "keys.json") << keyScript();

    app::Options o;
    o.scene = "menulevel";
    o.keys = (dir / "keys.json").string();
    o.seconds = 21.0;
    o.secondsGiven = true;
    o.frameDt = kFrameDt;
    o.seed = 1;
    o.screenshot = (dir / "walk.png").string();
    o.screenshotEvery = kEvery;
    o.windowWidth = kWidth;
    o.windowHeight = kHeight;
    o.qualityLevel = 0;
    std::string error;
    ASSERT_EQ(app::runWindowed(o, nullptr, &error), 0) << error;

    auto at = [&](double seconds) {
        const auto frame = static_cast<std::uint64_t>(seconds / kFrameDt + 0.5);
        return Picture(app::numberedScreenshot(o.screenshot, frame));
    };
    const Picture menu = at(0.5), drive = at(11.0), paused = at(12.0), help = at(14.5), nextCar = at(16.0), back = at(18.5),
                  smashing = at(20.5);
    ASSERT_TRUE(menu.ok() && drive.ok() && paused.ok() && help.ok() && nextCar.ok() && back.ok() && smashing.ok());

    // The main panel on the left: dark, with its white captions.
    for (const Picture* p : {&menu, &back}) {
        EXPECT_GT(p->share(0.06f, 0.2f, 0.28f, 0.8f, panelDark), 0.5f) << "the menu's panel is drawn";
        EXPECT_GT(p->share(0.06f, 0.2f, 0.28f, 0.8f, whiteText), 0.003f) << "with its buttons' captions";
    }
    EXPECT_GT(menu.share(0.3f, 0.3f, 0.75f, 0.75f, [](Rgb c) { return redPaint(c) || yellowPaint(c); }), 0.05f)
        << "the backdrop's cars are behind it";

    EXPECT_GT(drive.share(0.3f, 0.4f, 0.7f, 0.9f, yellowPaint), 0.02f) << "the yellow sports car is driven";
    EXPECT_LT(drive.share(0.3f, 0.4f, 0.7f, 0.9f, redPaint), 0.005f);
    EXPECT_LT(drive.share(0.01f, 0.02f, 0.35f, 0.3f, panelDark), 0.2f) << "the help has gone after the first seconds";
    // The top of the pause panel, over the sky of the drive.
    EXPECT_LT(drive.share(0.36f, 0.25f, 0.64f, 0.33f, panelDark), 0.1f);

    EXPECT_LT(paused.meanBrightness(), 0.75f * drive.meanBrightness()) << "the pause overlay darkens the drive";
    EXPECT_GT(paused.share(0.36f, 0.25f, 0.64f, 0.33f, panelDark), 0.6f) << "the pause panel";
    EXPECT_GT(paused.share(0.4f, 0.3f, 0.6f, 0.6f, whiteText), 0.003f) << "with its buttons' captions";

    EXPECT_GT(help.share(0.01f, 0.02f, 0.35f, 0.3f, panelDark), 0.5f) << "F1 shows the help panel";
    EXPECT_GT(help.share(0.01f, 0.02f, 0.35f, 0.3f, whiteText), 0.003f);
    EXPECT_GT(help.share(0.3f, 0.4f, 0.7f, 0.9f, yellowPaint), 0.02f) << "over the drive";

    // Racing, and further ahead of the camera than a car that stood still.
    EXPECT_GT(nextCar.share(0.35f, 0.35f, 0.65f, 0.75f, yellowPaint), 0.015f) << "N shows the ring road's racer";

    EXPECT_GT(smashing.share(0.3f, 0.4f, 0.7f, 0.9f, yellowPaint), 0.02f) << "car smashing starts with the sports car";
    EXPECT_LT(smashing.share(0.06f, 0.2f, 0.28f, 0.8f, panelDark), 0.3f) << "the menu has gone";

    if (!HasFailure()) std::filesystem::remove_all(dir);  // kept to look at otherwise
}

}  // namespace
