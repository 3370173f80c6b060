// The telemetry overlay in the real window: F4 opens it over a drive on the
// proving ground, and its charts and bars are there in the picture (the speed
// trace in green, the wheel loads in blue, the parts' health in green bars);
// without F4 the same place shows none of them.
//
// Runs inside a virtual display (see run_in_virtual_display.sh).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/command_line.h"
#include "app/window_runner.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace {

namespace fs = std::filesystem;

struct Colours {
    int trace = 0;  // the speed trace's green
    int load = 0;   // the load bars' blue
    int rpm = 0;    // the rpm trace's amber
};

// Counts the overlay's colours in the right half of the upper two thirds, where it sits.
Colours count(const engine::Texture& t) {
    Colours c;
    for (int y = 0; y < t.height * 2 / 3; ++y)
        for (int x = t.width / 2; x < t.width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(t.height - 1 - y) * t.width + x) * 4;
            const int r = t.pixels[i], g = t.pixels[i + 1], b = t.pixels[i + 2];
            c.trace += g > 200 && r > 60 && r < 150 && b > 80 && b < 170 ? 1 : 0;
            c.load += b > 225 && g > 150 && g < 215 && r < 120 ? 1 : 0;
            c.rpm += r > 225 && g > 170 && g < 225 && b < 110 ? 1 : 0;
        }
    return c;
}

Colours drive(bool pressF4) {
    const fs::path dir = fs::temp_directory_path();
    const std::string keys = pressF4 ? R"({"keys": [{"at": 0.3, "press": "<Keyboard>/w"}, {"at": 1.0, "press": "<Keyboard>/f4"},
        {"at": 1.1, "release": "<Keyboard>/f4"}]})"
                                      : R"({"keys": [{"at": 0.3, "press": "<Keyboard>/w"}]})";
    std::ofstream(dir / "overlay_keys.json") << keys;
    app::Options o;
    o.scene = "proving_ground";
    o.keys = (dir / "overlay_keys.json").string();
    o.seconds = 3.0;
    o.windowWidth = 512;
    o.windowHeight = 288;
    o.screenshot = (dir / (pressF4 ? "overlay_on.png" : "overlay_off.png")).string();
    engine::LogCapture quiet;
    std::string error;
    EXPECT_EQ(app::runWindowed(o, nullptr, &error), 0) << error;
    engine::TexturePtr picture = engine::loadTextureFile(o.screenshot, error);
    EXPECT_TRUE(picture) << error;
    return picture ? count(*picture) : Colours{};
}

TEST(TelemetryOverlayWindow, F4ShowsTheChartsAndBarsOverTheDrive) {
    const Colours on = drive(true);
    EXPECT_GT(on.trace, 15) << "the speed trace";
    EXPECT_GT(on.rpm, 15) << "the rpm trace";
    EXPECT_GT(on.load, 400) << "four load bars";
    const Colours off = drive(false);
    EXPECT_LT(off.trace + off.rpm + off.load, 20) << "none of it without F4";
}

}  // namespace
