// The bonnet view in the real window: the hatchback pulls away on the proving
// ground with the player's camera in the bonnet view, and the bottom of every
// checked picture is the car's own paint (its bonnet edge and dashboard). The
// same drive in the chase view shows road there, not paint: the model is
// drawn in the bonnet view only.
//
// Runs inside a virtual display (see run_in_virtual_display.sh).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include <unistd.h>

#include "app/command_line.h"
#include "app/window_runner.h"
#include "camera/camera_controller.h"
#include "engine/platform/preferences.h"
#include "engine/render/texture.h"
#include "game/help_overlay.h"

namespace {

constexpr std::uint64_t kEvery = 25;
constexpr double kSeconds = 3.0;
constexpr float kFrameDt = 0.02f;

struct Rgb {
    int r, g, b;
};
bool redPaint(Rgb c) { return c.r > 90 && c.r > 2.2f * c.g && c.r > 2.2f * c.b; }
bool yellowPaint(Rgb c) { return c.r > 140 && c.g > 95 && c.b < 110 && c.r >= c.g && c.g > 1.5f * c.b; }

// Share of the bottom band (the lowest 8 % of the frame, left of the dashboard
// display in the lower right) that passes `paint`.
float paintedBottom(const engine::Texture& t, bool (*paint)(Rgb)) {
    int n = 0, painted = 0;
    for (int y = 0; y < t.height * 8 / 100; ++y)  // rows from the bottom: the texture's first rows
        for (int x = t.width / 5; x < t.width * 65 / 100; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * t.width + x) * 4;
            painted += paint(Rgb{t.pixels[i], t.pixels[i + 1], t.pixels[i + 2]});
            ++n;
        }
    return static_cast<float>(painted) / static_cast<float>(n);
}

struct View {
    const char* name;
    const char* car;
    int preset;  // the rig's presets: 0 chase, 1 far chase, 2 bonnet
    bool (*paint)(Rgb);
    bool bonnetShown;
};

void PrintTo(const View& v, std::ostream* os) { *os << v.name; }

class BonnetViewWindow : public ::testing::TestWithParam<View> {};

TEST_P(BonnetViewWindow, TheBottomOfTheFrameIsTheCarsPaintInTheBonnetViewOnly) {
    const View& v = GetParam();
    const auto dir = std::filesystem::temp_directory_path() / ("bonnet_view_" + std::string(v.name) + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::setPreferencesFolder(dir / "config");
    engine::preferences().setInt(camera::CameraController::PresetPreferenceKey(0), v.preset);
    game::HelpOverlay::ResetFirstDrive();
    std::ofstream(dir / "drive.json") << R"({"events": [{"at": 0, "Acceleration": 1}]})";

    app::Options o;
    o.scene = "proving_ground";
    o.car = v.car;
    o.drive = (dir / "drive.json").string();
    o.seconds = kSeconds;
    o.secondsGiven = true;
    o.frameDt = kFrameDt;
    o.seed = 1;
    o.screenshot = (dir / "view.png").string();
    o.screenshotEvery = kEvery;
    o.windowWidth = 320;
    o.windowHeight = 180;
    o.qualityLevel = 0;
    std::string error;
    ASSERT_EQ(app::runWindowed(o, nullptr, &error), 0) << error;

    // From the second picture on: the first may still show the soft move into the view.
    const auto frames = static_cast<std::uint64_t>(kSeconds / kFrameDt + 0.5);
    int checked = 0;
    for (std::uint64_t f = 2 * kEvery; f <= frames; f += kEvery) {
        const std::string file = app::numberedScreenshot(o.screenshot, f);
        engine::TexturePtr picture = engine::loadTextureFile(file, error);
        ASSERT_TRUE(picture) << error;
        SCOPED_TRACE(file);
        const float share = paintedBottom(*picture, v.paint);
        if (v.bonnetShown) EXPECT_GT(share, 0.7f) << "the bonnet view shows no dashboard in the car's paint";
        else EXPECT_LT(share, 0.05f) << "paint at the bottom of a view that should show the road";
        ++checked;
    }
    EXPECT_GE(checked, 4);
    if (!HasFailure()) std::filesystem::remove_all(dir);  // kept to look at otherwise
}

INSTANTIATE_TEST_SUITE_P(ProvingGround, BonnetViewWindow,
                         ::testing::Values(View{"HatchbackBonnet", "hatchback", 2, redPaint, true},
                                           View{"SportscarBonnet", "sportscar", 2, yellowPaint, true},
                                           View{"HatchbackChase", "hatchback", 0, redPaint, false}),
                         [](const ::testing::TestParamInfo<View>& p) { return std::string(p.param.name); });

}  // namespace
