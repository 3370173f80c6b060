/*
 * Turns a view's two marker objects into cached local poses and blends between them by the
 * followed vehicle's size. Init has to run first, because the getters work from the cached poses
 * and never look at the markers. Both getters take their weight from BlendFactor, so for a given
 * size the position and the rotation sit at the same point of the blend.
 */
#include "camera/camera_preset.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/math/math.h"

namespace camera {

namespace {
// The pose is copied out before the marker is handed to its scene for destruction; the other order
// would read from an object already given up.
void consumeMarker(engine::SceneObject& marker, glm::vec3& position, glm::quat& rotation) {
    position = marker.transform().localPosition();
    rotation = marker.transform().localRotation();
    marker.scene().destroy(marker);
}
}  // namespace

void CameraPreset::Init() {
    if (engine::SceneObject* minMarker = MinCameraLocalPosition.get()) {
        consumeMarker(*minMarker, GetMinLocalPosition, GetMinLocalRotation);
    } else {
        // A view with no pose would sit inside the pivot with a zero rotation; an
        // identity pose at the pivot at least renders something while the rig is fixed.
        engine::log::error("[CameraPreset] \"" + PresetName + "\" has no MinCameraLocalPosition");
        GetMinLocalPosition = glm::vec3(0.0f);
        // glm::quat takes w first, so this is the identity and not a half turn about x.
        GetMinLocalRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    if (engine::SceneObject* maxMarker = MaxCameraLocalPosition.get()) {
        consumeMarker(*maxMarker, GetMaxLocalPosition, GetMaxLocalRotation);
    } else {
        // With both ends equal, the blend gives the same pose at every size. The min pose must
        // already be settled here, which is why its branch comes first; if that marker was missing
        // too, both ends become the identity pose.
        GetMaxLocalPosition = GetMinLocalPosition;
        GetMaxLocalRotation = GetMinLocalRotation;
    }
}

float CameraPreset::BlendFactor(float targetSize) const {
    const float range = MaxTargetVehicleSize - MinTargetVehicleSize;
    // An empty or inverted size range has no blend to speak of: keep the min pose
    // rather than dividing by zero (or flipping the blend).
    if (!(range > 0.0f)) return 0.0f;
    // With the default range of 5 to 40 m, a 12 m vehicle gives (12 - 5) / 35 = 0.2, a 3 m one
    // clamps to 0 and a 60 m one to 1. std::clamp requires its low bound not to exceed its high
    // one, which the range test above guarantees.
    const float size = std::clamp(targetSize, MinTargetVehicleSize, MaxTargetVehicleSize);
    return engine::clamp01((size - MinTargetVehicleSize) / range);
}

glm::vec3 CameraPreset::GetLocalPosition(float targetSize) const {
    const float t = BlendFactor(targetSize);
    // For example, with t = 0.2, a min depth of -4 and a max depth of -9 give -4 + (-5) * 0.2 =
    // -5.
    return GetMinLocalPosition + (GetMaxLocalPosition - GetMinLocalPosition) * t;
}

glm::quat CameraPreset::GetLocalRotation(float targetSize) const {
    return engine::nlerp(GetMinLocalRotation, GetMaxLocalRotation, BlendFactor(targetSize));
}

void CameraPreset::reflect(engine::Fields& f) {
    f("PresetName", PresetName);
    f("MinCameraLocalPosition", MinCameraLocalPosition);
    f("MaxCameraLocalPosition", MaxCameraLocalPosition);
    f("MinTargetVehicleSize", MinTargetVehicleSize);
    f("MaxTargetVehicleSize", MaxTargetVehicleSize);
    f("EnableGForceOffset", EnableGForceOffset);
    f("AccelerationGForceMultiplier", AccelerationGForceMultiplier);
    f("BrakeGForceMultiplier", BrakeGForceMultiplier);
    f("GForceLerp", GForceLerp);
    f("EnableVelocityOffset", EnableVelocityOffset);
    f("SetPositionSpeed", SetPositionSpeed);
    f("RotatedManuallySetPositionSpeed", RotatedManuallySetPositionSpeed);
    f("VelocityMultiplier", VelocityMultiplier);
    f("EnableRotation", EnableRotation);
    f("MinVerticalAngle", MinVerticalAngle);
    f("MaxVerticalAngle", MaxVerticalAngle);
    f("MinDistanceForRotation", MinDistanceForRotation);
    f("SetRotationSpeed", SetRotationSpeed);
    f("AdditionalRotationMultiplier", AdditionalRotationMultiplier);
    f("StandardFOV", StandardFOV);
    f("BoostFOV", BoostFOV);
    f("ChangeFovSpeed", ChangeFovSpeed);
    f("SplitScreenFOVMultiplayer", SplitScreenFOVMultiplayer);
    f("EnableShake", EnableShake);
    f("ShakeCameraRadius", ShakeCameraRadius);
    f("ShakeSpeed", ShakeSpeed);
    f("MinSpeedForStartShake", MinSpeedForStartShake);
    f("MaxSpeedForMaxShake", MaxSpeedForMaxShake);
    // Init assigns all four cached poses on every path, so values loaded into them before it runs
    // are replaced.
    f("GetMinLocalPosition", GetMinLocalPosition);
    f("GetMinLocalRotation", GetMinLocalRotation);
    f("GetMaxLocalPosition", GetMaxLocalPosition);
    f("GetMaxLocalRotation", GetMaxLocalRotation);
}

}  // namespace camera
