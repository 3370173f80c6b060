// Views blended by the size of the followed vehicle.

#include <gtest/gtest.h>

#include "camera/camera_preset.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/math/math.h"

using camera::CameraPreset;

namespace {

// Each test builds its markers in a fresh runtime's scene, hands them to a preset, calls Init and
// then only queries poses by vehicle size.
class PresetBlend : public ::testing::Test {
protected:
    void SetUp() override { engine::Time::reset(); }
    engine::SceneObject* marker(const char* name, const glm::vec3& position, const glm::vec3& euler) {
        engine::SceneObject* o = runtime.scene().createObject(name);
        o->transform().setLocalPosition(position);
        o->transform().setLocalRotation(engine::eulerToQuat(euler));
        return o;
    }
    // Small-car pose behind and above; truck pose further back, pitched further down.
    CameraPreset chase() {
        CameraPreset p;
        p.PresetName = "Chase";
        p.MinCameraLocalPosition = marker("Min", {0, 2, -6}, {10, 0, 0});
        p.MaxCameraLocalPosition = marker("Max", {0, 6, -20}, {30, 0, 0});
        return p;
    }

    // Declared before the runtime, so it is constructed first and destroyed last, and messages
    // logged while the runtime starts or stops fall within its lifetime.
    engine::LogCapture log;
    engine::Runtime runtime;
};

TEST_F(PresetBlend, SizeTableBlendsBetweenTheTwoPoses) {
    CameraPreset p = chase();
    p.Init();
    const glm::quat minRot = engine::eulerToQuat({10, 0, 0}), maxRot = engine::eulerToQuat({30, 0, 0});
    struct Case {
        float size;
        glm::vec3 position;
        glm::quat rotation;
    };
    // chase() leaves the size range at its defaults, which these cases pin to 5 through 40. Size
    // 22.5 is (22.5 - 5) / 35 = 0.5 of the way, so y = 2 + 4 * 0.5 = 4 and z = -6 - 14 * 0.5 =
    // -13. Sizes outside the range clamp to the nearer pose.
    const Case cases[] = {
        {0.0f, {0, 2, -6}, minRot},
        {5.0f, {0, 2, -6}, minRot},
        {22.5f, {0, 4, -13}, engine::nlerp(minRot, maxRot, 0.5f)},
        {40.0f, {0, 6, -20}, maxRot},
        {400.0f, {0, 6, -20}, maxRot},
        // A 4.5 m car towing a 12 m trailer is framed by both: 16.5 m.
        {4.5f + 12.0f, {0, 2 + 4 * (11.5f / 35), -6 - 14 * (11.5f / 35)}, engine::nlerp(minRot, maxRot, 11.5f / 35)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const glm::vec3 got = p.GetLocalPosition(c.size);
        EXPECT_NEAR(got.x, c.position.x, 1e-5f);
        EXPECT_NEAR(got.y, c.position.y, 1e-5f);
        EXPECT_NEAR(got.z, c.position.z, 1e-5f);
        EXPECT_TRUE(engine::rotationsEqual(p.GetLocalRotation(c.size), c.rotation));
    }
}

TEST_F(PresetBlend, InitConsumesTheMarkers) {
    CameraPreset p = chase();
    // Copied before Init, so the markers can still be checked whatever Init does to the preset's
    // own fields.
    engine::Handle<engine::SceneObject> minMarker = p.MinCameraLocalPosition, maxMarker = p.MaxCameraLocalPosition;
    p.Init();
    // The handles are checked only after a frame has run, so the markers need not vanish inside
    // Init itself.
    runtime.frame(0.02f);
    EXPECT_FALSE(minMarker);
    EXPECT_FALSE(maxMarker);
    EXPECT_EQ(p.GetMaxLocalPosition, glm::vec3(0, 6, -20));  // the cache outlives them
}

TEST_F(PresetBlend, WithoutMaxMarkerEverySizeGetsTheMinPose) {
    CameraPreset p;
    p.MinCameraLocalPosition = marker("Bonnet", {0, 1.1f, 0.4f}, {0, 0, 0});
    p.Init();
    for (float size : {0.0f, 5.0f, 22.5f, 40.0f, 99.0f}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(p.GetLocalPosition(size), glm::vec3(0, 1.1f, 0.4f));
        EXPECT_TRUE(engine::rotationsEqual(p.GetLocalRotation(size), glm::quat(1, 0, 0, 0)));
    }
}

TEST_F(PresetBlend, SizeRangeThatIsEmptyOrInvertedUsesTheMinPose) {
    CameraPreset p = chase();
    p.Init();
    // With the minimum at 5, a maximum of 5 makes the range zero wide and a plain blend would
    // divide by zero. A maximum of 2 inverts it: size 0 would give (0 - 5) / (2 - 5), about 1.67,
    // and clamp to the truck pose.
    for (float maxSize : {5.0f, 2.0f}) {
        // Set after Init, so the range has to be read at each query rather than cached with the
        // poses.
        p.MaxTargetVehicleSize = maxSize;
        for (float size : {0.0f, 5.0f, 30.0f}) {
            SCOPED_TRACE(testing::Message() << "max " << maxSize << " size " << size);
            EXPECT_EQ(p.GetLocalPosition(size), glm::vec3(0, 2, -6));
            EXPECT_TRUE(engine::rotationsEqual(p.GetLocalRotation(size), engine::eulerToQuat({10, 0, 0})));
        }
    }
}

TEST_F(PresetBlend, MissingMinMarkerIsLoggedAndGivesTheIdentityPose) {
    CameraPreset p;
    p.PresetName = "Broken";
    p.Init();
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "[CameraPreset] \"Broken\" has no MinCameraLocalPosition"));
    EXPECT_EQ(p.GetLocalPosition(10.0f), glm::vec3(0.0f));
    EXPECT_TRUE(engine::rotationsEqual(p.GetLocalRotation(10.0f), glm::quat(1, 0, 0, 0)));
}

}  // namespace
