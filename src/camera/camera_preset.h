#pragma once
// One selectable view of a player's camera: two poses of the camera view (for
// the smallest and the largest followed vehicle) blended by vehicle size, plus
// the tuning the camera controller applies while the view is active.

#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace camera {

struct CameraPreset {
    std::string PresetName;  // shown to nobody; helps whoever edits the rig
    // Markers in the camera view's parent space; they are consumed (destroyed) by Init.
    engine::Handle<engine::SceneObject> MinCameraLocalPosition;  // required
    engine::Handle<engine::SceneObject> MaxCameraLocalPosition;  // optional: one fixed pose without it
    float MinTargetVehicleSize = 5.0f;   // m; at or below: the min pose
    float MaxTargetVehicleSize = 40.0f;  // m; at or above: the max pose

    bool EnableGForceOffset = false;
    float AccelerationGForceMultiplier = 20.0f;  // m of depth shift per m/s of smoothed speed gain
    float BrakeGForceMultiplier = 10.0f;         // the same for zero or negative change
    float GForceLerp = 0.01f;                    // per fixed step, 0..1

    bool EnableVelocityOffset = true;
    float SetPositionSpeed = 10.0f;                 // pivot following rate, automatic mode
    float RotatedManuallySetPositionSpeed = 50.0f;  // pivot following rate after a manual turn
    float VelocityMultiplier = 0.0f;                // s of velocity the followed point leads by

    bool EnableRotation = false;
    float MinVerticalAngle = -15.0f;  // degrees, pitch clamp (positive looks down)
    float MaxVerticalAngle = 40.0f;
    float MinDistanceForRotation = 0.1f;        // m of horizontal gap below which the targets hold
    float SetRotationSpeed = 5.0f;              // yaw and pitch interpolation rate, 1/s
    float AdditionalRotationMultiplier = 0.5f;  // share of the drift angle the yaw swings back by

    float StandardFOV = 60.0f;  // vertical degrees
    float BoostFOV = 75.0f;     // at full throttle in boost
    float ChangeFovSpeed = 5.0f;
    float SplitScreenFOVMultiplayer = 0.66f;

    bool EnableShake = true;
    glm::vec2 ShakeCameraRadius{0.08f, 0.08f};  // m, half-extent along local x and y
    float ShakeSpeed = 1.0f;                    // m/s at full shake
    float MinSpeedForStartShake = 15.0f;        // m/s
    float MaxSpeedForMaxShake = 60.0f;          // m/s

    // Filled by Init; the blend reads only these.
    glm::vec3 GetMinLocalPosition{0.0f};
    glm::quat GetMinLocalRotation{0.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 GetMaxLocalPosition{0.0f};
    glm::quat GetMaxLocalRotation{0.0f, 0.0f, 0.0f, 0.0f};

    // Caches the marker poses and destroys the markers. Call once, before any other use.
    void Init();
    glm::vec3 GetLocalPosition(float targetSize) const;
    glm::quat GetLocalRotation(float targetSize) const;

    void reflect(engine::Fields& f);

private:
    float BlendFactor(float targetSize) const;
};

}  // namespace camera
