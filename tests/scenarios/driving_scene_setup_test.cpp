// A driving scene works whatever order its file lists the objects in, and
// without a ground service of its own: the car's wheels stay on, it drives, it
// dents when it hits a wall, and the log stays free of errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/scripted_driver.h"
#include "damage/breakable/vehicle_damage_controller.h"
#include "engine/input/input_system.h"
#include "engine/mesh/mesh_filter.h"
#include "support/scene_test.h"
#include "vehicle/car_controller.h"
#include "vehicle/ground_detection.h"
#include "vehicle/models/car_parts.h"
#include "vehicle/wheel.h"

using engine::Json;

namespace {

// The pieces of the small scene, by the names the cases list them in.
Json sceneObject(const std::string& name) {
    // The car starts at the origin, 5 cm above the road. A name that matches no branch falls
    // through to the wall, so a misspelt entry in a case adds a second wall rather than raising an
    // error.
    if (name == "car") return Json{{"name", "Car"}, {"prefab", "hatchback"}, {"position", {0, 0.05, 0}}};
    if (name == "controller")
        return Json{{"name", "GameController"}, {"components", Json::array({Json{{"type", "GameController"}}})}};
    if (name == "ground service")
        return Json{{"name", "GroundDetection"},
                    {"components", Json::array({Json{{"type", "GroundDetection"},
                                                     {"fields", {{"DefaultGroundConfig", {{"asset", "ground_asphalt"}}}}}}})}};
    // The box is 1 m thick and centred at y = -0.5, so its top is at y = 0. Along z it runs from
    // 40 - 60 = -20 to 40 + 60 = 100, which leaves road behind the car and beyond the wall.
    if (name == "road")
        return Json{{"name", "Road"},
                    {"position", {0, -0.5, 40}},
                    {"components", Json::array({Json{{"type", "BoxCollider"}, {"fields", {{"size", {20, 1, 120}}}}},
                                                Json{{"type", "ObjectGroundEntity"},
                                                     {"fields", {{"GroundConfig", {{"asset", "ground_asphalt"}}}}}}})}};
    // Across the road, 20 m ahead of the car's nose.
    return Json{{"name", "Wall"},
                {"position", {0, 1, 22}},
                {"components", Json::array({Json{{"type", "BoxCollider"}, {"fields", {{"size", {20, 2, 1}}}}}})}};
}

// `name` goes into both the temporary file's name and the test's name, so it must be unique and
// use only characters that GoogleTest accepts in a test name.
struct SceneCase {
    const char* name;
    std::vector<std::string> objects;  // in file order
    bool createsGroundService;         // the scene has none, the first wheel lookup makes one
};

// `createsGroundService` must be true exactly for the cases whose list has no "ground service",
// since the log checks at the end of the test depend on it.
const SceneCase kCases[] = {
    {"ControllerFirst", {"controller", "ground service", "road", "wall", "car"}, false},
    {"CarBeforeTheController", {"car", "road", "wall", "ground service", "controller"}, false},
    {"CarFirstWithoutGroundService", {"car", "road", "wall", "controller"}, true},
};

class DrivingSceneSetup : public testing_support::SceneTest, public ::testing::WithParamInterface<SceneCase> {
protected:
    void SetUp() override {
        const SceneCase& c = GetParam();
        Json objects = Json::array();
        for (const auto& name : c.objects) objects.push_back(sceneObject(name));
        file = std::filesystem::temp_directory_path() / (std::string("scene_setup_") + c.name + ".json");
        // The stream is a temporary that closes at the end of this statement, so the file is
        // completely written before loadScene reads it.
        std::ofstream(file) << Json{{"objects", objects}}.dump();
        ASSERT_NO_FATAL_FAILURE(loadScene(file.string()));
        input.attach(*runtime);  // the player's rig joins it
        run(0.02f);
        auto cars = runtime->scene().findComponents<vehicle::CarController>();
        // The scene file already holds a car, so a count of one also shows that the controller has
        // not added another.
        ASSERT_EQ(cars.size(), 1u);
        car = cars.front();
        driver = car->object().addComponent<app::ScriptedDriver>();
    }
    void TearDown() override {
        // `input` belongs to this class and `runtime` to the base, so the destructors alone would
        // destroy the input system first, while the rig that joined it was still alive.
        runtime.reset();  // before the input system its rig joined
        std::filesystem::remove(file);
    }
    // Largest distance of a shell vertex from the undamaged shell, metres.
    float deepestDent() const {
        engine::Transform* body = car->transform().find("Body");
        auto* shell = body ? body->object().getComponent<engine::MeshFilter>() : nullptr;
        // The -1 for a missing or mismatched shell fails both uses in the test, the one that
        // expects exactly 0 and the one that expects more than 0.05.
        if (!shell || !shell->mesh()) return -1.0f;
        const auto original = vehicle::makeCarShell(vehicle::CarPartsStyle::hatchback());
        if (original->vertices.size() != shell->mesh()->vertices.size()) return -1.0f;
        float deepest = 0;
        // Vertices are compared by index in the mesh's own space, so the car's movement through
        // the world does not count as a dent. This relies on makeCarShell giving the same vertex
        // order each time.
        for (std::size_t i = 0; i < original->vertices.size(); ++i)
            deepest = std::max(deepest, glm::length(shell->mesh()->vertices[i] - original->vertices[i]));
        return deepest;
    }

    std::filesystem::path file;
    engine::input::InputSystem input;
    vehicle::CarController* car = nullptr;
};

TEST_P(DrivingSceneSetup, TheCarDrivesGripsAndDentsWithNoError) {
    for (const auto& wheel : car->Wheels) {
        ASSERT_TRUE(wheel);
        EXPECT_TRUE(wheel->enabled()) << wheel->object().name() << " is switched on in a driving scene";
    }
    auto* deformation = car->object().getComponent<damage::VehicleDamageController>();
    ASSERT_NE(deformation, nullptr);
    EXPECT_TRUE(deformation->enabled());

    const glm::vec3 start = car->transform().position();
    driver->values.acceleration = 1;
    // Two seconds must be enough to gain speed but too short to reach the wall, because the shell
    // is still expected to be undamaged below.
    run(2.0f);
    EXPECT_GT(car->CurrentSpeed(), 5.0f) << "the car moves under throttle";
    EXPECT_GT(car->transform().position().z - start.z, 4.0f);
    for (const auto& wheel : car->Wheels) {
        // Asserted, not just expected, because the next line dereferences the config.
        ASSERT_NE(wheel->CurrentGroundConfig(), nullptr) << wheel->object().name();
        EXPECT_EQ(wheel->CurrentGroundConfig()->Caption, "Asphalt") << "the road's grip reaches the tyre";
    }
    // Exact equality is intended: an untouched vertex has the same coordinates as one in a freshly
    // built shell.
    EXPECT_EQ(deepestDent(), 0.0f) << "no dent before the wall";

    run(2.0f);  // into the wall
    driver->values = {};
    run(1.0f);
    // The wall is 1 m thick and centred at z = 22, so its near face is at 21.5. A car that had
    // broken through would have its origin beyond the centre.
    EXPECT_LT(car->transform().position().z, 22.0f) << "the wall stopped the car";
    EXPECT_GT(deepestDent(), 0.05f) << "the hit dents the shell";

    std::string errors;
    // The texts are joined rather than counted, so a failure prints the errors themselves.
    for (const auto& entry : log->entries())
        if (entry.level == engine::LogLevel::Error) errors += entry.text + "\n";
    EXPECT_EQ(errors, "");
    const bool created = GetParam().createsGroundService;
    EXPECT_NE(vehicle::GroundDetection::Instance(), nullptr);
    // Comparing with `created` works both ways: the two messages must appear when the scene lacks
    // the service and must be absent when it has one.
    EXPECT_EQ(log->contains(engine::LogLevel::Warning, "Scene without GroundDetection"), created);
    EXPECT_EQ(log->contains(engine::LogLevel::Info, "GroundDetection has been created"), created);
}

// Names each test after its case instead of a bare index.
INSTANTIATE_TEST_SUITE_P(SceneFiles, DrivingSceneSetup, ::testing::ValuesIn(kCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
