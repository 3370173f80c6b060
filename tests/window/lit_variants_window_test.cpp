// The lit program in its variants, in a real window: every feature builds on
// its own and with all the others, and the features that a surface takes from
// what is near it (a local light, a contact shadow) still reach its pixels.
//
// Runs inside a virtual display (see run_in_virtual_display.sh).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/command_line.h"
#include "app/window_runner.h"
#include "engine/core/log.h"
#include "engine/platform/window.h"
#include "engine/render/gl/gl_lit_programs.h"
#include "support/picture.h"

namespace {

using namespace engine::gl::lit_feature;
using window_test::Picture;
using window_test::Rgb;

TEST(LitVariantsWindow, EveryFeatureBuildsAloneAndWithAllTheOthers) {
    engine::platform::WindowConfig config;
    config.width = 64;
    config.height = 64;
    config.resizable = false;
    std::string why;
    auto window = engine::platform::Window::open(config, why);
    ASSERT_TRUE(window) << why;
    engine::LogCapture log;
    engine::gl::LitPrograms programs;
    // The two kinds of texture exclude each other; everything else may come together.
    const std::uint32_t everythingWorld = kAll & ~kUvTexture, everythingUv = kAll & ~(kWorldTexture | kSurfaceDetail);
    std::uint32_t variants[] = {0, everythingWorld, everythingUv, everythingWorld & ~kInstanced, everythingUv & ~kInstanced};
    for (std::uint32_t f : variants) EXPECT_NE(programs.get(f), nullptr) << engine::gl::litDefines(f);
    for (std::uint32_t bit = 1; bit & kAll; bit <<= 1) EXPECT_NE(programs.get(bit), nullptr) << engine::gl::litDefines(bit);
    EXPECT_FALSE(log.contains(engine::LogLevel::Error, "Shader"));
}

// Grey ground seen from straight above under a low sun: a point light over its
// left part, and an object over its right part whose contact shadow darkens it.
const char* const kLightAndShadow = R"({"objects": [
  {"id": 1, "name": "Environment", "components": [{"type": "RenderEnvironment", "fields": {"fogDensity": 0}}]},
  {"id": 2, "name": "Sun", "rotation": [60, 20, 0], "components": [{"type": "Light", "fields": {"type": "Directional", "intensity": 1.0}}]},
  {"id": 3, "name": "Camera", "position": [0, 12, 0], "rotation": [90, 0, 0], "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]},
  {"id": 4, "name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "MeshFilter", "fields": {"mesh": {"generator": "box", "size": [60, 1, 60]}}},
    {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.4, 0.4, 0.42, 1], "smoothness": 0.1}]}}]},
  {"id": 5, "name": "Lamp", "position": [-5, 1.5, 0], "components": [{"type": "Light", "fields": {"type": "Point", "intensity": 6, "range": 4}}]},
  {"id": 6, "name": "Shade", "position": [5, 0.5, 0], "components": [{"type": "ContactShadow", "fields": {"size": [3, 3], "height": 1, "strength": 0.9}}]}
]})";

float brightness(Rgb c) { return static_cast<float>(c.r + c.g + c.b) / 3.0f; }

TEST(LitVariantsWindow, ALocalLightBrightensAndAContactShadowDarkensTheGroundUnderThem) {
    const auto dir = std::filesystem::temp_directory_path() / "lit_variants";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "scene.json") << kLightAndShadow;
    for (int level : {1, 3}) {  // Low (no shadow map) and High (with one)
        SCOPED_TRACE(level);
        app::Options o;
        o.scene = (dir / "scene.json").string();
        o.seconds = 0.1;
        o.secondsGiven = true;
        o.frameDt = 0.02f;
        o.screenshot = (dir / ("level" + std::to_string(level) + ".png")).string();
        o.windowWidth = 480;
        o.windowHeight = 270;
        o.qualityLevel = level;
        std::string error;
        ASSERT_EQ(app::runWindowed(o, nullptr, &error), 0) << error;
        const Picture p(o.screenshot);
        ASSERT_TRUE(p.ok());
        // The ground spans about 27 m across the picture: 5 m either side of the middle is about 18 % of its width.
        const float lamp = p.bandMedian(0.29f, 0.35f, 0.45f, 0.55f, brightness);
        const float plain = p.bandMedian(0.47f, 0.53f, 0.45f, 0.55f, brightness);
        const float shade = p.bandMedian(0.65f, 0.71f, 0.45f, 0.55f, brightness);
        EXPECT_GT(lamp, plain + 15.0f) << "lamp " << lamp << ", plain " << plain;
        EXPECT_LT(shade, plain - 15.0f) << "shade " << shade << ", plain " << plain;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
