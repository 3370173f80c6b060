// Render components and materials as scene files give them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_types.h"
#include "engine/render/renderer.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Writes materials and scenes as JSON into a temporary asset root, loads them through a Runtime
// and checks the cameras, lights and mesh renderers that result, from good input and bad. SetUp
// points the shared resource root at that directory and registers the render types before a scene
// is loaded. TearDown clears the material cache, so that a material of one test is not handed to
// the next, then restores the root and deletes the directory.
class RenderData : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's
        // directories.
        dir = fs::temp_directory_path() / ("sandbox_render_data_" + std::to_string(::getpid()));
        fs::create_directories(dir / "materials");
        fs::create_directories(dir / "scenes");
        resources().setRoot(dir);
        registerRenderTypes();
    }
    void TearDown() override {
        clearMaterialCache();
        resources().setRoot(defaultAssetRoot());
        fs::remove_all(dir);
    }
    // The stream is a temporary that closes at the end of the statement, so the content is written
    // before the caller loads it. An ofstream creates no directories, hence the two made in SetUp.
    void write(const std::string& name, const std::string& content) { std::ofstream(dir / name) << content; }
    fs::path dir;
};

TEST_F(RenderData, SceneFileSetsCamerasLightsAndMaterials) {
    write("materials/Paint.json", R"({"color": "#ff0000", "emission": [0, 0, 4], "smoothness": 0.7})");
    write("scenes/s.json", R"({"objects": [
        {"name": "Cam", "components": [{"type": "Camera", "fields": {"fieldOfView": 40, "viewport": [0, 0.5, 1, 0.5],
                                        "clear": "SolidColor", "layers": [0, 8]}}]},
        {"name": "Sun", "components": [{"type": "Light", "fields": {"type": "Directional", "intensity": 2.5}}]},
        {"name": "Car", "components": [{"type": "MeshRenderer", "fields": {
            "materials": ["Paint", {"color": [1, 1, 1, 0.3]}, "Paint"], "castShadows": false}}]}
    ]})");
    Runtime runtime;
    LogCapture log;
    ASSERT_TRUE(runtime.loadSceneNow((dir / "scenes/s.json").string()));
    // A load can succeed although some fields were rejected, as the next test shows, so the error
    // log is checked as well.
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
    const auto* cam = runtime.scene().find("Cam")->getComponent<Camera>();
    EXPECT_FLOAT_EQ(cam->fieldOfView, 40.0f);
    EXPECT_EQ(cam->viewport, Rect(0, 0.5f, 1, 0.5f));
    EXPECT_EQ(cam->clear, CameraClear::SolidColor);
    // The list [0, 8] names single layers, not a range: 8 is in the mask and 1 is not.
    EXPECT_TRUE(cam->layers.contains(8));
    EXPECT_FALSE(cam->layers.contains(1));
    EXPECT_EQ(runtime.scene().find("Sun")->getComponent<Light>()->type, LightType::Directional);
    const auto* car = runtime.scene().find("Car")->getComponent<MeshRenderer>();
    ASSERT_EQ(car->sharedMaterials().size(), 3u);
    EXPECT_EQ(car->sharedMaterials()[0], car->sharedMaterials()[2]) << "a named material is one shared asset";
    EXPECT_EQ(car->sharedMaterials()[0]->color, Color::red());
    // Three numbers are enough for a colour, with alpha filled in as 1, and the 4 is kept rather
    // than cut to 1.
    EXPECT_EQ(car->sharedMaterials()[0]->emissionColor, Color(0, 0, 4, 1));
    // The scene gives this material nothing but a colour, so its alpha of 0.3 is what makes it
    // transparent.
    EXPECT_TRUE(car->sharedMaterials()[1]->transparent());
    EXPECT_FALSE(car->castShadows);
}

TEST_F(RenderData, BadValuesAreLoggedAndTheRestLoads) {
    // The three entries fail in different ways: Missing has no file, Broken has one that does not
    // parse, and 7 is neither a name nor an object.
    write("materials/Broken.json", "{ not json");
    write("scenes/s.json", R"({"objects": [
        {"name": "Car", "components": [{"type": "MeshRenderer", "fields": {"materials": ["Missing", "Broken", 7]}}]},
        {"name": "Cam", "components": [{"type": "Camera", "fields": {"clear": "Rainbow", "viewport": "wide", "fieldOfView": 50}}]}
    ]})");
    Runtime runtime;
    LogCapture log;
    ASSERT_TRUE(runtime.loadSceneNow((dir / "scenes/s.json").string()));
    EXPECT_TRUE(log.contains(LogLevel::Error, "material \"Missing\""));
    EXPECT_TRUE(log.contains(LogLevel::Error, "material \"Broken\""));
    EXPECT_TRUE(log.contains(LogLevel::Error, "expected a material name or object"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "unknown value \"Rainbow\""));
    EXPECT_TRUE(log.contains(LogLevel::Error, "expected a rectangle"));
    const auto* car = runtime.scene().find("Car")->getComponent<MeshRenderer>();
    for (const auto& m : car->sharedMaterials()) EXPECT_EQ(m, nullptr);
    const auto* cam = runtime.scene().find("Cam")->getComponent<Camera>();
    EXPECT_FLOAT_EQ(cam->fieldOfView, 50.0f) << "good fields still load";
    // The rejected name leaves the field at Sky.
    EXPECT_EQ(cam->clear, CameraClear::Sky);
}

}  // namespace
