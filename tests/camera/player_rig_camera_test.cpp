// The camera rig that ships in both player rig prefabs, with its wind.

#include <gtest/gtest.h>

#include <string>

#include "camera/camera_controller.h"
#include "camera/camera_types.h"
#include "ui/dashboard_types.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/engine_types.h"
#include "game/game_types.h"
#include "input/input_game_types.h"
#include "vehicle/vehicle_types.h"

namespace {

// The parameter is a prefab name, so every check runs once for each shipped rig.
class ShippedRig : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // All types are registered before the test body asks for the prefab, because loading has
        // to recognise every component stored in it.
        engine::registerEngineTypes();
        vehicle::registerVehicleTypes();
        input::registerInputGameTypes();
        game::registerGameTypes();
        camera::registerCameraTypes();
        ui::registerDashboardTypes();  // the rigs hold the dashboard too
    }
    engine::LogCapture log;
};

TEST_P(ShippedRig, HasChaseFarChaseAndBonnetWithEveryLinkSet) {
    engine::SceneObject* rig = engine::resources().prefab(GetParam());
    ASSERT_NE(rig, nullptr);
    // A prefab can load and still have logged errors, so a non-null result alone is not enough.
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
    auto* controller = rig->getComponentInChildren<camera::CameraController>(true);
    ASSERT_NE(controller, nullptr);
    // Fatal on mismatch, because the loop below indexes three presets. Their order is checked
    // along with their names.
    ASSERT_EQ(controller->CameraPresets.size(), 3u);
    const char* names[] = {"Chase", "FarChase", "Bonnet"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const auto& preset = controller->CameraPresets[i];
        EXPECT_EQ(preset.PresetName, names[i]);
        EXPECT_TRUE(preset.MinCameraLocalPosition);
        // Strictly less: with an empty or inverted range the preset would use its min pose for
        // every size.
        EXPECT_LT(preset.MinTargetVehicleSize, preset.MaxTargetVehicleSize);
    }
    EXPECT_TRUE(controller->HorizontalRotation);
    EXPECT_TRUE(controller->VerticalRotation);
    EXPECT_TRUE(controller->CameraViewTransform);
    EXPECT_TRUE(controller->CameraShakeTransform);
    EXPECT_TRUE(controller->MainCamera);
    // Fatal when unset, since the next two checks dereference the emitter.
    ASSERT_TRUE(controller->SpeedWindEmitter);
    EXPECT_FALSE(controller->SpeedWindEmitter->playOnStart) << "the camera starts the wind";
    // An id of 0 counts as the parameter being absent.
    EXPECT_NE(controller->SpeedWindEmitter->FindParameterId("Speed"), 0u);
}

// The generator uses the prefab name as the test's suffix, so a failure shows which rig broke.
INSTANTIATE_TEST_SUITE_P(Prefabs, ShippedRig, ::testing::Values("player_rig", "player_rig_mobile"),
                         [](const auto& prefab) { return std::string(prefab.param); });

}  // namespace
