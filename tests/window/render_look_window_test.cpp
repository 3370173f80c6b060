// What the renderer puts on the screen, read back as pixels in the real
// window: the painted lines of the proving ground's road and of mp1's roads
// (which run every way), the sky's gradient, every quality level drawing
// without an OpenGL error, meshes repeated with one material (drawn
// instanced) each in its own place and lit alike, and a distant car drawn
// coarse still in its paint and in its place.
//
// Runs inside a virtual display (see run_in_virtual_display.sh).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "app/window_runner.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/render/quality.h"
#include "engine/render/texture.h"
#include "support/picture.h"

namespace {

using window_test::Picture;
using window_test::Rgb;

bool paintWhite(Rgb c) { return std::min({c.r, c.g, c.b}) > 165 && std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 40; }
float brightness(Rgb c) { return static_cast<float>(c.r + c.g + c.b) / 3.0f; }
float blueness(Rgb c) { return static_cast<float>(c.b - c.r); }

class RenderLookWindow : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / "render_look";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        if (!HasFailure()) std::filesystem::remove_all(dir);  // kept to look at otherwise
    }
    // One run of `scene` in a window; the last frame's file.
    std::string shoot(const std::string& scene, const std::string& name, int level, double seconds, int width, int height,
                      app::WindowRunStats* stats = nullptr) {
        app::Options o;
        o.scene = scene;
        o.seconds = seconds;
        o.secondsGiven = true;
        o.frameDt = 0.02f;
        o.seed = 1;
        o.screenshot = (dir / (name + ".png")).string();
        o.windowWidth = width;
        o.windowHeight = height;
        o.qualityLevel = level;
        std::string error;
        EXPECT_EQ(app::runWindowed(o, stats, &error), 0) << error;
        return o.screenshot;
    }
    // The proving ground with its road's painted lines taken out.
    std::string provingGroundWithoutLines() {
        std::ifstream in(engine::resources().root() / "scenes" / "proving_ground.json");
        nlohmann::json doc = nlohmann::json::parse(in);
        int removed = 0;
        std::function<void(nlohmann::json&)> strip = [&](nlohmann::json& objects) {
            for (auto& o : objects) {
                if (o.contains("components"))
                    for (auto& c : o["components"])
                        if (c.value("type", "") == "MeshRenderer" && c.contains("fields") && c["fields"].contains("materials"))
                            for (auto& m : c["fields"]["materials"])
                                if (m.is_object() && m.erase("markingLanes")) ++removed;
                if (o.contains("children")) strip(o["children"]);
            }
        };
        strip(doc["objects"]);
        EXPECT_GT(removed, 0) << "the proving ground's road has no painted lines to take out";
        const auto path = dir / "proving_ground_unpainted.json";
        std::ofstream(path) << doc.dump();
        return path.string();
    }
    std::filesystem::path dir;
};

constexpr int kMedium = 2;  // full resolution: a line a few pixels wide stays one

// Where the road lies in the start view, on both sides of the car (whose
// lamps and glints are white too) and clear of the help panel (top left) and
// the dashboard (bottom right).
float roadPaintShare(const Picture& p) {
    const float left = p.share(0.0f, 0.42f, 0.36f, 0.98f, paintWhite);
    const float right = p.share(0.64f, 0.42f, 1.0f, 0.66f, paintWhite);
    return (left * 0.56f + right * 0.24f) / (0.56f + 0.24f);
}

TEST_F(RenderLookWindow, TheProvingGroundsRoadShowsItsWhiteLinesAndTheSkyItsGradient) {
    const Picture painted(shoot("proving_ground", "painted", kMedium, 0.5, 640, 360));
    const Picture plain(shoot(provingGroundWithoutLines(), "plain", kMedium, 0.5, 640, 360));
    ASSERT_TRUE(painted.ok() && plain.ok());

    // White paint on the asphalt, and it is the lines that make it: without them the road has next to none.
    const float withLines = roadPaintShare(painted), withoutLines = roadPaintShare(plain);
    EXPECT_GT(withLines, 0.004f) << "no white lines on the road";
    EXPECT_GT(withLines, 4.0f * withoutLines + 0.001f) << "with " << withLines << ", without " << withoutLines;

    // The sky over the right half (the horizon lies at about 31 % from the top):
    // deeper blue at the top, paler and brighter down to the horizon.
    const float x0 = 0.62f, x1 = 0.98f;
    const float topLight = painted.bandMedian(x0, x1, 0.0f, 0.04f, brightness);
    const float lowLight = painted.bandMedian(x0, x1, 0.25f, 0.29f, brightness);
    EXPECT_GT(lowLight, topLight + 10.0f) << "top " << topLight << ", above the horizon " << lowLight;
    EXPECT_GT(painted.bandMedian(x0, x1, 0.0f, 0.04f, blueness), painted.bandMedian(x0, x1, 0.25f, 0.29f, blueness) + 12.0f);
}

TEST_F(RenderLookWindow, EveryQualityLevelDrawsWithoutAnOpenGlError) {
    for (int level = 0; level < engine::quality::count(); ++level) {
        const std::string name = engine::quality::names()[static_cast<std::size_t>(level)];
        SCOPED_TRACE(name);
        engine::LogCapture log;
        app::WindowRunStats stats;
        const Picture p(shoot("crash_test", "level" + std::to_string(level), level, 0.3, 320, 180, &stats));
        ASSERT_TRUE(p.ok());
        EXPECT_FALSE(log.contains(engine::LogLevel::Error, "OpenGL error"));
        // The run's summary: 15 frames of 0.02 s; a run this short counts all of them as steady.
        EXPECT_EQ(stats.frames, 15u);
        EXPECT_GT(stats.medianFrameMs, 0.0);
        EXPECT_LE(stats.medianFrameMs, stats.worstSteadyFrameMs);
        EXPECT_LE(stats.worstSteadyFrameMs, stats.worstFrameMs);
        EXPECT_NE(app::formatStats(stats).find("medianFrameMs="), std::string::npos);
        // Drawn, not left black: the sky at the top, the ground below it.
        EXPECT_GT(p.bandMedian(0.6f, 1.0f, 0.0f, 0.1f, brightness), 90.0f);
        EXPECT_GT(p.bandMedian(0.0f, 1.0f, 0.6f, 1.0f, brightness), 15.0f);
    }
}

// Five boxes of one mesh and one material (so drawn with one instanced call),
// each turned its own way, seen from straight above.
const char* const kRowOfBoxes = R"({"objects": [
  {"id": 1, "name": "Environment", "components": [{"type": "RenderEnvironment", "fields": {"fogDensity": 0}}]},
  {"id": 2, "name": "Sun", "rotation": [70, 20, 0], "components": [{"type": "Light", "fields": {"type": "Directional", "intensity": 2.5}}]},
  {"id": 3, "name": "Camera", "position": [0, 14, 0], "rotation": [90, 0, 0], "components": [{"type": "Camera", "fields": {"fieldOfView": 50}}]},
  {"id": 4, "name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "MeshFilter", "fields": {"mesh": {"generator": "box", "size": [60, 1, 60]}}},
    {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.2, 0.2, 0.22, 1]}]}}]},
  BOXES
]})";

TEST_F(RenderLookWindow, RepeatedMeshesDrawnTogetherStandEachInItsPlaceAndAreLitAlike) {
    std::string boxes;
    for (int i = 0; i < 5; ++i) {
        const int x = -4 + 2 * i;
        boxes += (i ? ",\n  " : "") + std::string(R"({"id": )") + std::to_string(10 + i) + R"(, "name": "Box", "position": [)" +
                 std::to_string(x) + R"(, 0.6, 0], "rotation": [0, )" + std::to_string(i * 17) +
                 R"(, 0], "components": [{"type": "MeshFilter", "fields": {"mesh": {"generator": "box", "size": [1.2, 1.2, 1.2]}}},
    {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.85, 0.1, 0.08, 1], "smoothness": 0.2}]}}]})";
    }
    std::string scene = kRowOfBoxes;
    scene.replace(scene.find("BOXES"), 5, boxes);
    std::ofstream(dir / "boxes.json") << scene;
    const Picture p(shoot((dir / "boxes.json").string(), "boxes", kMedium, 0.2, 480, 270));
    ASSERT_TRUE(p.ok());

    // Runs of red along the middle row: one per box, evenly spaced, of one brightness.
    const int y = p.height() / 2;
    struct Run {
        int from, to;
        float light;
    };
    std::vector<Run> runs;
    for (int x = 0; x < p.width(); ++x) {
        const Rgb c = p.at(x, y);
        const bool red = c.r > 60 && c.r > 2 * c.g && c.r > 2 * c.b;
        if (!red) continue;
        if (runs.empty() || x > runs.back().to + 1) runs.push_back({x, x, 0.0f});
        runs.back().to = x;
        runs.back().light += static_cast<float>(c.r);
    }
    ASSERT_EQ(runs.size(), 5u) << "the boxes are not five apart";
    std::vector<float> centres, lights;
    for (const Run& r : runs) {
        centres.push_back((r.from + r.to) * 0.5f);
        lights.push_back(r.light / static_cast<float>(r.to - r.from + 1));
    }
    const float gap = (centres.back() - centres.front()) / 4.0f;
    EXPECT_NEAR(centres[2], p.width() * 0.5f, 3.0f) << "the middle box is not under the camera";
    for (std::size_t i = 1; i < centres.size(); ++i) EXPECT_NEAR(centres[i] - centres[i - 1], gap, 0.12f * gap) << i;
    // The top faces all face the sun the same way, however each box is turned.
    const auto [dim, bright] = std::minmax_element(lights.begin(), lights.end());
    EXPECT_GT(*dim, 0.85f * *bright);
}

// A car body side-on at 24 m (beyond Low's coarse distance), over a grey
// ground, seen level from a camera 1.2 m up.
const char* const kDistantCar = R"({"objects": [
  {"id": 1, "name": "Environment", "components": [{"type": "RenderEnvironment", "fields": {"fogDensity": 0}}]},
  {"id": 2, "name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light", "fields": {"type": "Directional", "intensity": 2.5}}]},
  {"id": 3, "name": "Camera", "position": [0, 1.2, 0], "components": [{"type": "Camera", "fields": {"fieldOfView": 30}}]},
  {"id": 4, "name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "MeshFilter", "fields": {"mesh": {"generator": "box", "size": [200, 1, 200]}}},
    {"type": "MeshRenderer", "fields": {"materials": [{"color": [0.45, 0.45, 0.47, 1]}]}}]},
  {"id": 5, "name": "Car", "position": [0, 0, 24], "rotation": [0, 90, 0], "components": [
    {"type": "MeshFilter", "fields": {"mesh": {"generator": "car_body", "style": "hatchback"}}},
    {"type": "MeshRenderer", "fields": {"coarseCellSize": CELL, "materials": [{"color": [0.8, 0.08, 0.06, 1], "smoothness": 0.5}]}}]}
]})";

struct PaintPatch {
    int pixels = 0;
    float x = 0.0f, y = 0.0f;  // centre, pixels from the top left
    int left = 0, right = 0, top = 0, bottom = 0;
};

PaintPatch redPatch(const Picture& p) {
    PaintPatch r{0, 0.0f, 0.0f, p.width(), -1, p.height(), -1};
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const Rgb c = p.at(x, y);
            if (!(c.r > 70 && c.r > 2 * c.g && c.r > 2 * c.b)) continue;
            ++r.pixels;
            r.x += static_cast<float>(x);
            r.y += static_cast<float>(y);
            r.left = std::min(r.left, x);
            r.right = std::max(r.right, x);
            r.top = std::min(r.top, y);
            r.bottom = std::max(r.bottom, y);
        }
    if (r.pixels) {
        r.x /= static_cast<float>(r.pixels);
        r.y /= static_cast<float>(r.pixels);
    }
    return r;
}

TEST_F(RenderLookWindow, ADistantCarDrawnCoarseKeepsItsPaintItsPlaceAndItsSize) {
    auto scene = [&](const std::string& name, const char* cell) {
        std::string text = kDistantCar;
        text.replace(text.find("CELL"), 4, cell);
        const auto path = dir / (name + ".json");
        std::ofstream(path) << text;
        return path.string();
    };
    constexpr int kLow = 1;
    const Picture coarse(shoot(scene("coarse", "0.25"), "coarse", kLow, 0.2, 640, 360));
    const Picture full(shoot(scene("full", "0"), "full", kLow, 0.2, 640, 360));
    ASSERT_TRUE(coarse.ok() && full.ok());
    const PaintPatch c = redPatch(coarse), f = redPatch(full);
    // The car, 4 m long at 24 m under a 30 degree view 360 pixels high: about 112 pixels across, in the middle.
    ASSERT_GT(f.pixels, 1000) << "the full car is not on the screen";
    EXPECT_NEAR(f.x, 320.0f, 25.0f);
    EXPECT_NEAR(f.right - f.left, 112, 14);
    // Drawn coarse: as much paint, in the same place and outline, to within a few pixels.
    EXPECT_NEAR(static_cast<float>(c.pixels), static_cast<float>(f.pixels), 0.12f * static_cast<float>(f.pixels));
    EXPECT_NEAR(c.x, f.x, 3.0f);
    EXPECT_NEAR(c.y, f.y, 3.0f);
    EXPECT_NEAR(c.left, f.left, 6);
    EXPECT_NEAR(c.right, f.right, 6);
    EXPECT_NEAR(c.top, f.top, 6);
    EXPECT_NEAR(c.bottom, f.bottom, 6);
}

// The longest straight run of passing pixels along rows (or columns).
int longestRun(const Picture& p, bool rows, const std::function<bool(Rgb)>& test) {
    int best = 0;
    const int lines = rows ? p.height() : p.width(), length = rows ? p.width() : p.height();
    for (int i = 0; i < lines; ++i) {
        int run = 0;
        for (int j = 0; j < length; ++j) {
            run = test(rows ? p.at(j, i) : p.at(i, j)) ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return best;
}

// mp1's roads run along X and Z and round bends; each kind shows its painted
// lines seen from above, and none without them. Each case is one road piece
// of mp1 itself, with a camera 30 m over its middle.
TEST_F(RenderLookWindow, Mp1sRoadsShowTheirLinesWhicheverWayTheyRun) {
    std::ifstream in(engine::resources().root() / "scenes" / "mp1.json");
    const nlohmann::json mp1 = nlohmann::json::parse(in);
    auto piece = [&](const std::string& name) -> nlohmann::json {
        for (const auto& o : mp1["objects"])
            if (o.value("name", "") == name) return o;
        ADD_FAILURE() << "mp1 has no " << name;
        return {};
    };
    struct Case {
        const char* road;
        float x, z;      // a point on it (boxes: their middle)
        bool alongX;     // across the screen from left to right; else from bottom to top
    };
    // Boxes: a town street along X and the highway along Z; and the ring road's first piece, a mesh
    // with UVs of its own (where it runs along X).
    const Case cases[] = {{"TownStreetEW1_1", 0.0f, 0.0f, true}, {"Highway", 0.0f, 0.0f, false}, {"RingRoad00", -500.0f, 450.0f, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.road);
        nlohmann::json road = piece(k.road);
        ASSERT_TRUE(road.is_object());
        float x = k.x, z = k.z;
        if (road.contains("position")) {
            x = road["position"][0].get<float>();
            z = road["position"][2].get<float>();
        }
        auto shootRoad = [&](bool painted) {
            nlohmann::json r = road;
            for (auto& c : r["components"])
                if (c.value("type", "") == "MeshRenderer" && !painted)
                    for (auto& m : c["fields"]["materials"]) m.erase("markingLanes");
            nlohmann::json doc = {{"objects", nlohmann::json::array()}};
            doc["objects"].push_back({{"name", "Environment"}, {"components", {{{"type", "RenderEnvironment"}, {"fields", {{"fogDensity", 0}}}}}}});
            doc["objects"].push_back({{"name", "Sun"}, {"rotation", {60, 20, 0}},
                                      {"components", {{{"type", "Light"}, {"fields", {{"type", "Directional"}, {"intensity", 2.2}}}}}}});
            doc["objects"].push_back({{"name", "Camera"}, {"position", {x, 30.0f, z}}, {"rotation", {90, 0, 0}},
                                      {"components", {{{"type", "Camera"}, {"fields", {{"fieldOfView", 40}}}}}}});
            doc["objects"].push_back(r);
            const std::string name = std::string(k.road) + (painted ? "_painted" : "_plain");
            std::ofstream(dir / (name + ".json")) << doc.dump();
            return shoot((dir / (name + ".json")).string(), name, kMedium, 0.2, 480, 270);
        };
        const Picture painted(shootRoad(true)), plain(shootRoad(false));
        ASSERT_TRUE(painted.ok() && plain.ok());
        const float withLines = painted.share(0.0f, 0.0f, 1.0f, 1.0f, paintWhite);
        const float withoutLines = plain.share(0.0f, 0.0f, 1.0f, 1.0f, paintWhite);
        EXPECT_GT(withLines, 0.003f) << "no white lines on the road";
        EXPECT_GT(withLines, 4.0f * withoutLines + 0.001f) << "with " << withLines << ", without " << withoutLines;
        // The edge lines run the road's way, unbroken, from one side of the picture to the other.
        const int run = longestRun(painted, k.alongX, paintWhite);
        EXPECT_GT(run, (k.alongX ? painted.width() : painted.height()) * 3 / 4) << "the lines do not run along the road";
    }
}

}  // namespace
