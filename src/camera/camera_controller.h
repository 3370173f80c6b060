#pragma once
// One player's camera: follows the car with a chain of pivots (the controller's
// own transform, then yaw, pitch, view offset and shake), cycles the presets the
// player chooses (remembered per player between runs), turns towards the direction
// of travel or by hand, keeps out of walls, leans with acceleration and braking,
// shakes at speed, widens in boost and takes its half of the screen in split screen.
//
// The rig in the data file must put the yaw and pitch pivots on the controller's
// own position and the preset markers under CameraViewTransform's parent: the view
// distance is the length of CameraViewTransform's local position and the obstacle
// ray starts at the pivot.
//
// Wind: the rig's SpeedWindEmitter starts with the camera, and its "Speed"
// follows the car's speed every frame; an event without "Speed" just plays.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "camera/camera_preset.h"
#include "engine/audio/audio_event_emitter.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/layer_mask.h"
#include "engine/core/routine.h"
#include "engine/physics/raycast_hit.h"
#include "engine/render/camera.h"
#include "input/initialize_player.h"
#include "input/user_input.h"

namespace camera {

class CameraController : public input::InitializePlayer {
    SANDBOX_COMPONENT(CameraController)
public:
    using CameraPreset = camera::CameraPreset;

    std::vector<CameraPreset> CameraPresets;  // cycling order; at least one
    engine::Handle<engine::SceneObject> HorizontalRotation;    // yaw pivot (world rotation written)
    engine::Handle<engine::SceneObject> VerticalRotation;      // pitch pivot (local rotation about x)
    engine::Handle<engine::SceneObject> CameraViewTransform;   // preset pose, obstacle pull-in, G-force
    engine::Handle<engine::SceneObject> CameraShakeTransform;  // shake offset
    engine::Handle<engine::Camera> MainCamera;
    float ChangeCameraSpeed = 5.0f;       // soft move rate, 1/s
    float DistanceAfterMouseMove = 5.0f;  // m the car travels before automatic rotation resumes
    engine::LayerMask ObstacleMask;
    float DistanceToObstacle = 0.1f;              // m kept between the view and a wall
    engine::Handle<engine::AudioEventEmitter> SpeedWindEmitter;  // wind whose "Speed" follows the car
    glm::vec2 CameraRectSize{1.0f, 0.5f};         // split-screen viewport size, normalised
    glm::vec2 CameraRectPosP1{0.0f, 0.5f};        // player 1: upper half (origin bottom left)
    glm::vec2 CameraRectPosP2{0.0f, 0.0f};        // player 2: lower half

    int ActivePresetIndex = -1;
    float SqrMinDistance = 0.0f;
    std::uint64_t CurrentFrame = 0;
    float CurrentDistanceAfterMouseMove = 0.0f;  // m left of the manual hold; > 0: rotated by hand
    float SetCameraSpeed = 0.0f;
    glm::quat TargetHorizontalRotation{0.0f, 0.0f, 0.0f, 0.0f};
    float CurrentManualRotationAngle = 0.0f;  // degrees
    float TargetManualRotationAngle = 0.0f;   // degrees
    float TargetVerticalRotation = 0.0f;      // degrees, positive looks down
    engine::RoutineId SoftMoveCameraCoroutine = 0;  // 0: no soft move running
    engine::Handle<input::UserInput> UserControl;
    float CarSpeedDelta = 0.0f;  // m/s per fixed step, smoothed
    float PrevCarSpeed = 0.0f;
    int PlayerIndex = 0;  // 0: player 1, 1: player 2
    glm::vec3 PrevTargetPoint{0.0f};
    glm::vec3 LocalCameraPos{0.0f};  // view's base local position before pull-in and G-force
    glm::vec3 TargetShakeCameraPos{0.0f};
    float RayDistance = 0.0f;
    engine::RaycastHit RayHit;
    bool ManualRotation = false;
    engine::AudioParameterId SpeedID = 0;  // the wind's "Speed"; 0: not found

    // "CameraIndex" followed by the player index: where each player's view choice is stored.
    static std::string PresetPreferenceKey(int playerIndex);

    bool Initialize(vehicle::VehicleController* vehicle) override;
    void SetNextCamera();
    void SoftMoveCamera();
    void UpdateActiveCamera(bool fastCameraRotation);
    engine::Routine DoSoftMoveCamera();
    bool CheckObstacles();
    void ApplyGForce();
    void UpdateEffects();
    void OnResetCar();
    void OnStartRotateCamera(glm::vec2 pos);
    void OnEndRotateCamera(glm::vec2 pos);

    glm::vec3 TargetPoint();
    // nullptr until the first preset is active (or with no presets at all).
    const CameraPreset* ActivePreset() const;
    bool СameraRotatedManually() const { return CurrentDistanceAfterMouseMove > 0.0f; }
    bool SoftMoveRunning() const { return SoftMoveCameraCoroutine != 0; }
    // Every start-up step done: the per-step and per-frame work runs from here.
    bool Started() const { return _Started; }

    void reflect(engine::Fields& f) override;
    void onCreate() override;
    void onStart() override;
    void onFixedStep() override;
    void onAfterFrame() override;
    void onDestroy() override;

    // Radius of the sphere that the obstacle test sweeps: the near plane's corners
    // and the shake offset stay inside it, so a wall the ray only grazes is not clipped.
    float ViewClearanceRadius() const;
    // Colliders the view may pass through: those of the followed car (its own body and
    // everything below it, loose hinged parts included) and of its trailer.
    bool IsOwnCollider(const engine::Collider& collider) const;

private:
    // How far from `origin` along the unit `dir` the view may sit, at most `length`,
    // with its clearance sphere touching nothing past the followed car; false (and
    // `length`) when nothing is in the way. Never less than the clearance radius, so
    // never behind the pivot.
    bool ClearDistance(const glm::vec3& origin, const glm::vec3& dir, float length, float& distance);
    // Whether a sphere there touches the followed car: its colliders or its drawn bounds.
    bool InsideOwnCar(const glm::vec3& point, float radius);
    // How far from `origin` along the unit `dir` the followed car reaches (0: not at all).
    float OwnCarExit(const glm::vec3& origin, const glm::vec3& dir, float length) const;
    engine::Routine StartUp();
    float TargetSize() const;
    void UpdateRotation(const CameraPreset& preset, float dt);
    void UpdateFieldOfView(const CameraPreset& preset, float dt);

    glm::vec3 _TargetPoint{0.0f};
    bool _TargetPointValid = false;  // CurrentFrame alone cannot tell frame 0 from never
    int _ActivePreset = -1;  // index into CameraPresets, -1: none
    bool _Started = false;
    engine::RoutineId _StartUpRoutine = 0;
    engine::Subscription _TrailerSubscription;
    engine::Subscription _ResetSubscription;
    engine::Subscription _ChangeViewSubscription;
};

}  // namespace camera
