// Replays in the real window: a drive into the crash-test wall offers to save its
// replay after the impact, F9 saves it, the saved file plays back headless as the
// same run, and the window plays it with its status line over the picture.
//
// Runs inside a virtual display (see run_in_virtual_display.sh).

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/command_line.h"
#include "app/headless_runner.h"
#include "app/window_runner.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace {

namespace fs = std::filesystem;

struct Band {
    float meanLight = 0;  // mean of r + g + b over the band, 0..765
    float letters = 0;    // share of pixels much lighter than the band's mean (the text on it)
    float yellow = 0;     // share of yellow text pixels in it
};

// A band of the picture: rows from `fromTop` (pixels), `rows` high, over the columns
// from `left` to `right` (shares of the width).
Band band(const engine::Texture& t, int fromTop, int rows, float left = 0.0f, float right = 1.0f) {
    Band b;
    const int x0 = static_cast<int>(left * static_cast<float>(t.width)), x1 = static_cast<int>(right * static_cast<float>(t.width));
    auto light = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(t.height - 1 - y) * t.width + x) * 4;
        return std::array<int, 3>{t.pixels[i], t.pixels[i + 1], t.pixels[i + 2]};
    };
    int n = 0;
    for (int y = fromTop; y < fromTop + rows; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            const auto c = light(x, y);
            b.meanLight += static_cast<float>(c[0] + c[1] + c[2]);
            b.yellow += c[0] > 170 && c[1] > 130 && c[2] < 120 ? 1.0f : 0.0f;
        }
    b.meanLight /= static_cast<float>(n);
    for (int y = fromTop; y < fromTop + rows; ++y)
        for (int x = x0; x < x1; ++x) {
            const auto c = light(x, y);
            b.letters += static_cast<float>(c[0] + c[1] + c[2]) > b.meanLight + 180.0f ? 1.0f : 0.0f;
        }
    b.letters /= static_cast<float>(n);
    b.yellow /= static_cast<float>(n);
    return b;
}

class ReplayWindow : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / "replay_window";
        fs::create_directories(dir);
        ::setenv("SANDBOX_CONFIG_DIR", (dir / "config").c_str(), 1);
        std::ofstream(dir / "drive.json") << R"({"events": [{"at": 0.2, "Acceleration": 1}]})";
        std::ofstream(dir / "keys.json") << R"({"keys": [{"at": 11.6, "press": "<Keyboard>/f9"}, {"at": 11.7, "release": "<Keyboard>/f9"}]})";
    }
    void TearDown() override {
        ::unsetenv("SANDBOX_CONFIG_DIR");
        if (!HasFailure()) fs::remove_all(dir);
    }
    fs::path dir;
    engine::LogCapture quiet;
};

TEST_F(ReplayWindow, ACrashOffersItsReplayAndF9SavesOneThatPlaysTheSameRun) {
    app::Options o;
    o.scene = "crash_test";
    o.car = "hatchback";
    o.drive = (dir / "drive.json").string();
    o.keys = (dir / "keys.json").string();
    o.seconds = 12.0;
    o.frameDt = 1.0f / 50.0f;
    o.windowWidth = 640;
    o.windowHeight = 360;
    o.screenshot = (dir / "drive.png").string();
    o.screenshotEvery = 565;  // 11.3 s: after the hit at about 10.6 s, before F9
    std::string error;
    ASSERT_EQ(app::runWindowed(o, nullptr, &error), 0) << error;

    engine::TexturePtr prompt = engine::loadTextureFile(app::numberedScreenshot(o.screenshot, 565), error);
    ASSERT_TRUE(prompt) << error;
    // The dashboard covers the bottom right; the prompt's band runs along the whole bottom.
    const Band bottom = band(*prompt, prompt->height - 14, 10, 0.1f, 0.6f);
    const Band above = band(*prompt, prompt->height - 34, 10, 0.1f, 0.6f);
    EXPECT_LT(bottom.meanLight, 0.75f * above.meanLight) << "the prompt's band darkens the bottom of the picture";
    EXPECT_GT(bottom.yellow, 0.005f) << "with the offer written on it";

    fs::path saved;
    for (const auto& e : fs::directory_iterator(dir / "config" / "replays")) saved = e.path();
    ASSERT_FALSE(saved.empty()) << "F9 saved the replay";
    EXPECT_EQ(saved.extension(), ".rpl");

    app::Options headless;
    headless.headless = true;
    headless.replay = saved.string();
    app::RunSummary summary;
    ASSERT_EQ(app::runHeadless(headless, &summary, &error), 0) << error;
    EXPECT_GE(summary.fixedSteps, 575u) << "the replay holds the drive up to F9 and on";

    app::Options watch;
    watch.replay = saved.string();
    watch.seconds = 2.0;
    watch.windowWidth = 640;
    watch.windowHeight = 360;
    watch.screenshot = (dir / "watch.png").string();
    ASSERT_EQ(app::runWindowed(watch, nullptr, &error), 0) << error;
    engine::TexturePtr picture = engine::loadTextureFile(watch.screenshot, error);
    ASSERT_TRUE(picture) << error;
    // The first drive's help panel covers the upper left; the sky shows on the right.
    const Band top = band(*picture, 3, 10, 0.5f, 1.0f);
    const Band sky = band(*picture, 40, 10, 0.5f, 1.0f);
    EXPECT_LT(top.meanLight, 0.75f * sky.meanLight) << "the replay's status line runs along the top, over the sky";
    EXPECT_GT(top.letters, 0.01f) << "in light letters";
}

}  // namespace
