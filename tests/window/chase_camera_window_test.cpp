// The chase camera in the real window: a car drives away from rest and into the
// crash-test wall, and the pictures are checked. In every checked frame the car
// is in view near the centre, the view is not under the road or inside the wreck
// (no dark upper third where the sky or the scene should be), and the frame is
// not mostly one flat colour (a wall or a panel filling the view).
//
// Runs inside a virtual display (see run_in_virtual_display.sh).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "app/headless_runner.h"
#include "app/window_runner.h"
#include "engine/render/texture.h"

namespace {

constexpr std::uint64_t kEvery = 15;  // frames between checked pictures

struct Rgb {
    int r, g, b;
};
using PaintTest = bool (*)(Rgb);
bool redPaint(Rgb c) { return c.r > 90 && c.r > 2.2f * c.g && c.r > 2.2f * c.b; }
bool yellowPaint(Rgb c) { return c.r > 140 && c.g > 95 && c.b < 110 && c.r >= c.g && c.g > 1.5f * c.b; }

struct Look {
    float paintNearCentre = 0;  // share of the lower middle (where a chase view holds the car)
    float darkTop = 0;          // share of the upper third darker than the scene ever is there
    float largestFlatArea = 0;  // share of the whole frame in one colour bucket
};

Look look(const engine::Texture& t, PaintTest paint) {
    Look l;
    const auto at = [&](int x, int yFromTop) {
        const std::size_t i = (static_cast<std::size_t>(t.height - 1 - yFromTop) * t.width + x) * 4;
        return Rgb{t.pixels[i], t.pixels[i + 1], t.pixels[i + 2]};
    };
    int box = 0, painted = 0, top = 0, dark = 0;
    std::vector<int> buckets(16 * 16 * 16, 0);
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            const Rgb c = at(x, y);
            ++buckets[static_cast<std::size_t>((c.r / 16) * 256 + (c.g / 16) * 16 + c.b / 16)];
            if (y >= t.height * 45 / 100 && x >= t.width / 5 && x < t.width * 4 / 5) {
                ++box;
                painted += paint(c);
            }
            if (y < t.height / 3) {
                ++top;
                dark += std::max({c.r, c.g, c.b}) < 70;
            }
        }
    l.paintNearCentre = static_cast<float>(painted) / static_cast<float>(box);
    l.darkTop = static_cast<float>(dark) / static_cast<float>(top);
    l.largestFlatArea = static_cast<float>(*std::max_element(buckets.begin(), buckets.end())) /
                        static_cast<float>(t.width * t.height);
    return l;
}

struct Drive {
    const char* name;
    const char* car;
    const char* script;
    double seconds;
    float frameDt;  // 1/60 over the 50 Hz steps: the drawing is interpolated
    PaintTest paint;
    float impactMin, impactMax;  // m/s just before the wall; 0, 0: no crash in the run
};

void PrintTo(const Drive& d, std::ostream* os) { *os << d.name; }

// The speed in the last step before the first sudden loss of more than 3 m/s.
float impactSpeed(const std::filesystem::path& telemetry) {
    std::ifstream in(telemetry);
    std::string line;
    float before = -1.0f;
    while (std::getline(in, line)) {
        const float v = nlohmann::json::parse(line).at("speed").get<float>();
        if (before > 5.0f && before - v > 3.0f) return before;
        before = v;
    }
    return -1.0f;
}

class ChaseCameraWindow : public ::testing::TestWithParam<Drive> {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("chase_camera_" + std::string(GetParam().name) + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        if (!HasFailure()) std::filesystem::remove_all(dir);  // kept to look at otherwise
    }
    app::Options options() const {
        app::Options o;
        o.scene = "crash_test";
        o.car = GetParam().car;
        o.drive = (dir / "drive.json").string();
        o.seconds = GetParam().seconds;
        o.secondsGiven = true;
        o.frameDt = GetParam().frameDt;
        o.seed = 1;
        return o;
    }
    std::filesystem::path dir;
};

TEST_P(ChaseCameraWindow, PullAwayAndCrashKeepTheCarInViewAndTheViewOutOfColliders) {
    const Drive& d = GetParam();
    std::ofstream(dir / "drive.json") << d.script;

    // The same run headless gives the same steps: how fast it hit the wall.
    app::Options headless = options();
    headless.headless = true;
    headless.telemetry = (dir / "telemetry.jsonl").string();
    std::string error;
    ASSERT_EQ(app::runHeadless(headless, nullptr, &error), 0) << error;
    if (d.impactMax > 0.0f) {
        const float impact = impactSpeed(dir / "telemetry.jsonl");
        EXPECT_GE(impact, d.impactMin);
        EXPECT_LE(impact, d.impactMax);
    }

    app::Options window = options();
    window.screenshot = (dir / "drive.png").string();
    window.screenshotEvery = kEvery;
    window.windowWidth = 320;
    window.windowHeight = 180;
    window.qualityLevel = 0;
    ASSERT_EQ(app::runWindowed(window, nullptr, &error), 0) << error;

    const auto frames = static_cast<std::uint64_t>(d.seconds / d.frameDt + 0.5);
    int checked = 0;
    for (std::uint64_t f = kEvery; f <= frames; f += kEvery) {
        const std::string file = app::numberedScreenshot(window.screenshot, f);
        engine::TexturePtr picture = engine::loadTextureFile(file, error);
        ASSERT_TRUE(picture) << error;
        const Look l = look(*picture, d.paint);
        SCOPED_TRACE(file);
        EXPECT_GT(l.paintNearCentre, 0.01f) << "the car is not in view";
        EXPECT_LT(l.darkTop, 0.5f) << "under the road or inside the wreck";
        EXPECT_LT(l.largestFlatArea, 0.65f) << "a wall or a panel fills the view";
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(frames / kEvery));
}

INSTANTIATE_TEST_SUITE_P(
    CrashTest, ChaseCameraWindow,
    ::testing::Values(
        // Pulling away at one frame per step, where the view used to drop under the road.
        Drive{"HatchbackPullAway", "hatchback", R"({"events": [{"at": 0, "Acceleration": 1, "Boost": true}]})", 2.5,
              0.02f, redPaint, 0.0f, 0.0f},
        // Full throttle from rest into the wall; after it the bonnet lies torn off in the wreck.
        Drive{"HatchbackIntoTheWall", "hatchback", R"({"events": [{"at": 0, "Acceleration": 1, "Boost": true}]})", 13.0,
              1.0f / 60.0f, redPaint, 26.0f, 29.0f},
        // From rest up to 30 m/s, held into the wall.
        Drive{"SportscarIntoTheWallAt30", "sportscar",
              R"({"events": [{"at": 0, "Acceleration": 1, "Boost": true}, {"at": 5.0, "Acceleration": 0.25, "Boost": false}]})",
              11.0, 1.0f / 60.0f, yellowPaint, 29.0f, 31.5f}),
    [](const ::testing::TestParamInfo<Drive>& p) { return std::string(p.param.name); });

}  // namespace
