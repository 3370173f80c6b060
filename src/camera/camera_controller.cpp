/*
 * Carries a camera rig after the bound vehicle and turns, tilts, zooms, shakes and shortens it by
 * the rules of the active preset. StartUp waits for a vehicle and its driver, loads the stored
 * preset index and sets _Started, without which the per-frame and fixed-step work returns early.
 * Each frame then turns the rig, moves its root to the target point, adjusts the lens, and keeps
 * the view clear of obstacles before adding lean and shake. LocalCameraPos and RayDistance link
 * the parts: preset changes write them, and the obstacle test aims by them. A preset change by the
 * player or a newly connected trailer eases the view over in a routine that runs the obstacle test
 * itself.
 */
#include "camera/camera_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/gamepad.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/platform/preferences.h"
#include "foundation/extensions.h"

namespace camera {

namespace {
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
// Keeping the view out of walls only shapes the picture; a headless run draws none
// and leaves the view where the preset puts it.
bool viewSeen() {
    // Without a current runtime the view counts as seen, so the obstacle tests stay on.
    const engine::Runtime* runtime = engine::Runtime::current();
    return !runtime || runtime->drawsPictures();
}
// How the view swings up over its own car when no place on the ray is clear, degrees.
constexpr float kLiftStep = 2.5f;
// At 2.5 degrees a step, CheckObstacles tries at most 30 lifts before it gives up and leaves the
// view on its unlifted ray.
constexpr float kMaxLift = 75.0f;
// This constructor takes w first, so the leading 1 makes it the rotation that turns nothing.
const glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// Handles are resolved at each use because the object behind one can be destroyed between frames;
// callers must expect nullptr.
engine::Transform* transformOf(const engine::Handle<engine::SceneObject>& h) {
    engine::SceneObject* o = h.get();
    return o ? &o->transform() : nullptr;
}

// Heading of the vehicle with its climb and roll left out, so a car on a slope does not tilt the
// yaw node. Without a vehicle it gives the identity.
glm::quat flatHeading(const vehicle::VehicleController* vehicle) {
    if (!vehicle) return kIdentity;
    return engine::lookRotation(foundation::VectorExtentions::ZeroHeight(vehicle->transform().forward()));
}
}  // namespace

// StartUp reads and SetNextCamera writes under this key, so both must build it here. Player index
// 0 gives "CameraIndex0". A changed prefix would lose the views players have stored.
std::string CameraController::PresetPreferenceKey(int playerIndex) {
    return "CameraIndex" + std::to_string(playerIndex);
}

// Reads _ActivePreset, the index UpdateActiveCamera has accepted, not ActivePresetIndex, which may
// still hold an unchecked stored value. The pointer leads into CameraPresets and is void once that
// vector is resized.
const CameraPreset* CameraController::ActivePreset() const {
    if (_ActivePreset < 0 || _ActivePreset >= static_cast<int>(CameraPresets.size())) return nullptr;
    return &CameraPresets[static_cast<std::size_t>(_ActivePreset)];
}

void CameraController::onCreate() {
    // Deliberately not the base creation: the rig root binds this controller, never TargetVehicle.
    for (CameraPreset& preset : CameraPresets) preset.Init();
    if (CameraPresets.empty())
        engine::log::error("[CameraController] " + object().name() + " has no CameraPresets; the camera stays put");
    // The first preset serves until StartUp has a driver and can read the player's stored choice.
    ActivePresetIndex = 0;
    UpdateActiveCamera(true);
}

void CameraController::onStart() { _StartUpRoutine = startRoutine(StartUp()); }

// Binds the rig to a vehicle and, in split screen, gives its camera one part of the screen.
// Rebinding is allowed: the old car's trailer subscription goes first, so that car can no longer
// move this view.
bool CameraController::Initialize(vehicle::VehicleController* vehicle) {
    _TrailerSubscription.reset();
    const bool bound = InitializePlayer::Initialize(vehicle);
    // A trailer adds to TargetSize and so shifts the preset's place; the view eases there instead
    // of jumping.
    if (bound && Car()) _TrailerSubscription = Car()->OnConnectTrailer.subscribe([this] { SoftMoveCamera(); });

    input::IPlayerGameFlow* flow = GameFlow();
    if (flow && flow->IsSplitScreen()) {
        if (engine::Camera* cam = MainCamera.get()) {
            engine::Rect rect = cam->viewport;
            rect.size = CameraRectSize;
            // The comparison with the first player's car settles both the screen part and
            // PlayerIndex. The index then picks the preference key here and the model's layer in
            // BonnetView.
            const bool firstPlayer = Car() && flow->FirstPlayerCar() == Car();
            rect.min = firstPlayer ? CameraRectPosP1 : CameraRectPosP2;
            PlayerIndex = firstPlayer ? 0 : 1;
            cam->viewport = rect;
        } else {
            engine::log::warning("[CameraController] " + object().name() + " has no MainCamera to place in split screen");
        }
    }
    return IsInitialized();
}

// Start-up in two waits: first for a vehicle, so the rig can be placed on it, then for a driver,
// whose input and stored preset are needed before following begins.
engine::Routine CameraController::StartUp() {
    while (!Vehicle()) co_await engine::waitFrame();

    // Set together with the root's position, so the first smoothed step sees no leap from an old
    // target.
    PrevTargetPoint = TargetPoint();
    transform().setPosition(PrevTargetPoint);
    TargetHorizontalRotation = flatHeading(Vehicle());
    if (engine::Transform* yaw = transformOf(HorizontalRotation)) yaw->setRotation(TargetHorizontalRotation);
    if (engine::Transform* pitch = transformOf(VerticalRotation)) pitch->setLocalRotation(kIdentity);
    transform().setRotation(kIdentity);

    // Subscribed before the wait for a driver, so a reset also moves a camera whose vehicle never
    // gets one.
    _ResetSubscription = Vehicle()->ResetVehicleAction.subscribe([this] { OnResetCar(); });

    // A trailer has no driver, so a camera bound to one waits here for good.
    while (!Car() || !Car()->CarControl()) co_await engine::waitFrame();
    // A driver of another kind leaves UserControl unset; the rig then follows without view input
    // or view changes.
    if (auto* user = dynamic_cast<input::UserInput*>(Car()->CarControl())) {
        UserControl = user;
        _ChangeViewSubscription = user->OnChangeViewAction.subscribe([this] { SetNextCamera(); });
    }

    // The stored value is taken as it is, since UpdateActiveCamera wraps an index that is out of
    // range.
    ActivePresetIndex = engine::preferences().getInt(PresetPreferenceKey(PlayerIndex), 0);
    UpdateActiveCamera(true);

    if (engine::AudioEventEmitter* wind = SpeedWindEmitter.get()) {
        if (!wind->IsPlaying()) wind->Play();
        SpeedID = wind->FindParameterId("Speed");
    }
    // Opens onFixedStep and onAfterFrame, which return early until now. It comes last, when pose,
    // preset and sound are all in place.
    _Started = true;
    _StartUpRoutine = 0;
}

// The point the rig follows: the middle of the car as drawn, shifted along its velocity if the
// preset asks for that. The result is kept for the frame, so UpdateRotation and onAfterFrame work
// with the same point. Without a vehicle or body it returns the rig's own position, which leaves
// the rig where it is.
glm::vec3 CameraController::TargetPoint() {
    vehicle::VehicleController* vehicle = Vehicle();
    if (!vehicle || !vehicle->RB()) return transform().position();
    const std::uint64_t frame = engine::Time::frameCount();
    if (_TargetPointValid && CurrentFrame == frame) return _TargetPoint;

    // Where the car is drawn in this frame, so the view moves with the picture and not
    // in the fixed steps' strides.
    glm::vec3 drawnPosition;
    glm::quat drawnRotation;
    scene().system<engine::PhysicsWorld>().drawnPose(*vehicle->RB(), drawnPosition, drawnRotation);
    // The drawn pose holds position and rotation alone, so the scale has to be applied to the
    // bounds' centre by hand.
    glm::vec3 point = drawnPosition + drawnRotation * (vehicle->transform().lossyScale() * vehicle->Bounds().center);
    const CameraPreset* preset = ActivePreset();
    // With a VelocityMultiplier of 0.1, a velocity of 20 moves the point 2 units ahead along the
    // motion.
    if (preset && preset->EnableVelocityOffset) point += vehicle->RB()->velocity() * preset->VelocityMultiplier;
    _TargetPoint = point;
    CurrentFrame = frame;
    _TargetPointValid = true;
    return point;
}

// Size handed to the presets to place the view. A connected trailer is added, so a car of 5 with a
// trailer of 8 counts as 13. It is 0 when the bound vehicle is no car.
float CameraController::TargetSize() const {
    vehicle::CarController* car = Car();
    if (!car) return 0.0f;
    float size = car->Size();
    if (vehicle::VehicleController* trailer = car->ConnectedTrailer()) size += trailer->Size();
    return size;
}

// Makes ActivePresetIndex the preset in force. With fastCameraRotation the yaw, pitch and view
// jump to their new places; without it only the preset and its distance limit change, and
// DoSoftMoveCamera has to bring the view over.
void CameraController::UpdateActiveCamera(bool fastCameraRotation) {
    if (CameraPresets.empty()) return;
    const int last = static_cast<int>(CameraPresets.size()) - 1;
    // A stored index can outlive a rig with more views (or be edited by hand): wrap it in.
    if (ActivePresetIndex < 0 || ActivePresetIndex > last) {
        const int wrapped = foundation::MathExtentions::Repeat(ActivePresetIndex, 0, last);
        engine::log::info("[CameraController] preset index " + std::to_string(ActivePresetIndex) + " wrapped to " +
                          std::to_string(wrapped));
        ActivePresetIndex = wrapped;
    }
    _ActivePreset = ActivePresetIndex;
    // Cannot be null: the list is not empty and the index was just brought into it.
    const CameraPreset& preset = *ActivePreset();
    // Kept squared so UpdateRotation can compare it with a dot product and needs no root: a
    // minimum of 1.5 becomes 2.25.
    SqrMinDistance = preset.MinDistanceForRotation * preset.MinDistanceForRotation;
    if (!fastCameraRotation) return;

    if (preset.EnableRotation) {
        TargetHorizontalRotation = flatHeading(Vehicle());
        if (engine::Transform* yaw = transformOf(HorizontalRotation)) yaw->setRotation(TargetHorizontalRotation);
        TargetVerticalRotation = 0.0f;
        if (engine::Transform* pitch = transformOf(VerticalRotation)) pitch->setLocalRotation(kIdentity);
    }
    const float size = TargetSize();
    // The view's resting place before any pull-in or lean. CheckObstacles starts from it each
    // time, so it must change along with the preset.
    LocalCameraPos = preset.GetLocalPosition(size);
    RayDistance = glm::length(LocalCameraPos);
    if (engine::Transform* view = transformOf(CameraViewTransform))
        {
        view->setLocalPosition(LocalCameraPos);
        view->setLocalRotation(preset.GetLocalRotation(size));
    }
}

// Steps to the next preset, from the last back to the first, and stores the choice at once so the
// next StartUp finds it.
void CameraController::SetNextCamera() {
    if (CameraPresets.empty()) return;
    ActivePresetIndex =
        foundation::MathExtentions::Repeat(ActivePresetIndex + 1, 0, static_cast<int>(CameraPresets.size()) - 1);
    engine::preferences().setInt(PresetPreferenceKey(PlayerIndex), ActivePresetIndex);
    SoftMoveCamera();
}

void CameraController::SoftMoveCamera() {
    // Must come before the routine starts, because the routine takes its goal from the active
    // preset. A move still running is stopped, as two routines would pull the view to different
    // places.
    UpdateActiveCamera(false);
    if (SoftMoveCameraCoroutine != 0) stopRoutine(SoftMoveCameraCoroutine);
    SoftMoveCameraCoroutine = 0;
    const engine::RoutineId id = startRoutine(DoSoftMoveCamera());
    // The routine runs up to its first wait right here and may already be done.
    SoftMoveCameraCoroutine = routineRunning(id) ? id : 0;
}

// Eases the view from where it stands to the preset's place, closing a share k of the remaining
// gap each frame. With ChangeCameraSpeed 5 and a frame of 0.02 s, k is 0.1, so a gap of 1 shrinks
// to 0.9 and then 0.81. It ends when position and rotation both count as equal to their goals.
engine::Routine CameraController::DoSoftMoveCamera() {
    const CameraPreset* preset = ActivePreset();
    engine::Transform* view = transformOf(CameraViewTransform);
    if (preset && view) {
        const float size = TargetSize();
        const glm::vec3 targetPosition = preset->GetLocalPosition(size);
        const glm::quat targetRotation = preset->GetLocalRotation(size);
        // The eased pose is kept in local variables and not read back from the view, because the
        // obstacle test and the lean below move the view away from it.
        glm::vec3 position = view->localPosition();
        glm::quat rotation = view->localRotation();
        while (!engine::vectorsEqual(position, targetPosition) || !engine::rotationsEqual(rotation, targetRotation)) {
            // The clamp stops a long frame from carrying the view past its goal.
            const float k = engine::clamp01(engine::Time::deltaTime() * ChangeCameraSpeed);
            position += (targetPosition - position) * k;
            rotation = engine::nlerp(rotation, targetRotation, k);
            // The view may have been destroyed while the routine waited.
            view = transformOf(CameraViewTransform);
            if (!view) break;
            view->setLocalPosition(position);
            view->setLocalRotation(rotation);
            // Must be set before CheckObstacles, which aims at LocalCameraPos and would otherwise
            // put the view back at the old place.
            LocalCameraPos = position;
            RayDistance = glm::length(position) + DistanceToObstacle;
            if (!CheckObstacles()) ApplyGForce();
            co_await engine::waitEndOfFrame();
        }
    }
    SoftMoveCameraCoroutine = 0;
    if (engine::Transform* v = transformOf(CameraViewTransform)) RayDistance = glm::length(v->localPosition());
}

// Samples the speed gained since the last fixed step and smooths it for ApplyGForce; positive
// means speeding up. Going from 20.0 to 20.2 with a GForceLerp of 0.1 lifts the value from 0 to
// 0.02.
void CameraController::onFixedStep() {
    const CameraPreset* preset = ActivePreset();
    if (!_Started || !Car() || !preset) return;
    const float speed = Car()->CurrentSpeed();
    CarSpeedDelta = engine::lerp(CarSpeedDelta, speed - PrevCarSpeed, preset->GForceLerp);
    PrevCarSpeed = speed;
}

// Turns the yaw and pitch nodes in one of three states. While the player holds the view, input
// adds up in the manual angles. After release the view stays until the car has covered
// DistanceAfterMouseMove. Then it follows the line from the rig to the target point. A preset
// without rotation eases to a fixed world heading instead. The caller must have checked that a
// vehicle is bound.
void CameraController::UpdateRotation(const CameraPreset& preset, float dt) {
    engine::Transform* yaw = transformOf(HorizontalRotation);
    vehicle::VehicleController* vehicle = Vehicle();
    if (preset.EnableRotation) {
        glm::vec2 delta(0.0f);
        if (input::UserInput* user = UserControl.get()) {
            delta = user->ViewDelta();
            // A stick reports a value only while deflected, so it rotates only then;
            // mouse and touch say themselves whether the player holds the view.
            const bool fromPad = dynamic_cast<engine::input::Gamepad*>(user->ViewDeltaDevice()) != nullptr;
            ManualRotation = fromPad ? delta != glm::vec2(0.0f) : user->ManualCameraRotation();
        }
        if (ManualRotation) {
            // A new manual turn starts from a level pitch rather than the one reached by
            // following.
            if (CurrentDistanceAfterMouseMove <= 0.0f) TargetVerticalRotation = 0.0f;
            // The angle is not wrapped at 360: 350 plus 20 becomes 370, so the plain lerp below
            // keeps turning the same way instead of running back through the circle.
            TargetManualRotationAngle += delta.x;
            TargetVerticalRotation =
                std::clamp(TargetVerticalRotation - delta.y, preset.MinVerticalAngle, preset.MaxVerticalAngle);
            CurrentDistanceAfterMouseMove = DistanceAfterMouseMove;
        } else if (CurrentDistanceAfterMouseMove > 0.0f) {
            // Counted in distance, not time: 10 units last two seconds at a speed of 5, and a car
            // at rest leaves the view where the player put it.
            CurrentDistanceAfterMouseMove -= vehicle->CurrentSpeed() * dt;
        } else {
            // The root has not been moved yet in this frame, so it trails the target and the gap
            // between them shows the direction of travel.
            const glm::vec3 pivot = transform().position();
            const glm::vec3 target = TargetPoint();
            const glm::vec3 flat =
                foundation::VectorExtentions::ZeroHeight(target) - foundation::VectorExtentions::ZeroHeight(pivot);
            // Below the minimum distance the former targets stay, so a nearly still car does not
            // make the heading jump about.
            const float sqrFlat = glm::dot(flat, flat);
            // The zero gap matters only when MinDistanceForRotation is 0: no direction to look along.
            if (sqrFlat >= SqrMinDistance && sqrFlat > 0.0f) {
                const glm::vec3 dir = glm::normalize(target - pivot);
                // A target below the rig gives a positive pitch, which looks down: a dir.y of -0.5
                // gives 30 degrees. The clamp keeps rounding from pushing the value outside what
                // asin accepts.
                const float pitch = std::asin(std::clamp(-dir.y, -1.0f, 1.0f)) * engine::kRad2Deg;
                TargetVerticalRotation = std::clamp(pitch, preset.MinVerticalAngle, preset.MaxVerticalAngle);
                TargetHorizontalRotation = engine::lookRotation(flat, kUp);
                const float drift = vehicle->VelocityAngle();
                // Drift up to 1 degree is ignored, and so is 120 or more, where the car moves
                // largely backwards. In between, a drift of 20 with a multiplier of 0.5 turns the
                // heading by -10 degrees.
                if (vehicle->VehicleIsGrounded() && std::abs(drift) > 1.0f && std::abs(drift) < 120.0f)
                    TargetHorizontalRotation =
                        TargetHorizontalRotation * engine::angleAxis(-(drift * preset.AdditionalRotationMultiplier), kUp);
            }
            // Keeps the manual angles on the real yaw while following, so the next manual turn
            // starts from the present view and not from where the last one ended.
            CurrentManualRotationAngle = TargetManualRotationAngle = yaw ? yaw->eulerAngles().y : 0.0f;
        }
    } else {
        TargetHorizontalRotation = kIdentity;
        TargetVerticalRotation = 0.0f;
    }

    const float k = engine::clamp01(dt * preset.SetRotationSpeed);
    if (yaw) {
        if (CurrentDistanceAfterMouseMove > 0.0f) {
            CurrentManualRotationAngle = engine::lerp(CurrentManualRotationAngle, TargetManualRotationAngle, k);
            yaw->setRotation(engine::angleAxis(CurrentManualRotationAngle, kUp));
        } else {
            yaw->setRotation(engine::nlerp(yaw->rotation(), TargetHorizontalRotation, k));
        }
    }
    // Set as a local rotation, so the tilt stays about the sideways axis of the yaw node whichever
    // way that faces.
    if (engine::Transform* pitch = transformOf(VerticalRotation))
        pitch->setLocalRotation(
            engine::nlerp(pitch->localRotation(), engine::angleAxis(TargetVerticalRotation, glm::vec3(1, 0, 0)), k));
}

// Eases the lens towards a target that widens in boost with the car's acceleration: from 60 to 75
// at an acceleration of 0.5 the target is 67.5. Split screen scales that target.
void CameraController::UpdateFieldOfView(const CameraPreset& preset, float dt) {
    engine::Camera* cam = MainCamera.get();
    if (!cam) return;
    vehicle::CarController* car = Car();
    const float boost = car && car->InBoost() ? car->CurrentAcceleration() : 0.0f;
    float target = engine::lerp(preset.StandardFOV, preset.BoostFOV, boost);
    input::IPlayerGameFlow* flow = GameFlow();
    if (flow && flow->IsSplitScreen()) target *= preset.SplitScreenFOVMultiplayer;
    cam->fieldOfView = engine::lerp(cam->fieldOfView, target, preset.ChangeFovSpeed * dt);
}

void CameraController::onAfterFrame() {
    const CameraPreset* preset = ActivePreset();
    if (!_Started || !Vehicle() || !preset) return;
    const float dt = engine::Time::deltaTime();

    // Comes before the root moves, because following reads the gap between the root's last
    // position and the new target.
    UpdateRotation(*preset, dt);

    const float followTarget =
        CurrentDistanceAfterMouseMove > 0.0f ? preset->RotatedManuallySetPositionSpeed : preset->SetPositionSpeed;
    // The follow speed is itself eased, so taking or releasing the view does not make the rig
    // lurch.
    SetCameraSpeed = engine::lerp(SetCameraSpeed, followTarget, dt * 5.0f);

    const glm::vec3 target = TargetPoint();
    // A frame without elapsed time leaves the root in place. Otherwise presets with a velocity
    // offset trail the target smoothly, and the others sit exactly on it.
    if (dt > 0.0f) {
        transform().setPosition(preset->EnableVelocityOffset
                                    ? foundation::VectorExtentions::SuperSmoothLerp(transform().position(),
                                                                                    PrevTargetPoint, target, dt,
                                                                                    SetCameraSpeed)
                                    : target);
    }
    PrevTargetPoint = target;

    UpdateFieldOfView(*preset, dt);
    // Skipped during a soft move, whose routine does the same work with its own eased position.
    if (!SoftMoveRunning() && !CheckObstacles()) ApplyGForce();
    UpdateEffects();
}

// Puts the view at its resting place or, if something is in the way, nearer or higher. Returns
// true when an obstacle moved it, and callers then leave out the lean, which could push it back
// into the obstacle.
bool CameraController::CheckObstacles() {
    engine::Transform* view = transformOf(CameraViewTransform);
    if (!view) return false;
    if (!viewSeen()) {
        // The reset is needed even though nothing is tested: ApplyGForce subtracts from the
        // current position, so without it the lean would add up from frame to frame.
        view->setLocalPosition(LocalCameraPos);
        return false;
    }
    const glm::vec3 origin = transform().position();
    // Aim at the preset's place, not where an earlier pull-in or lean left the view.
    const engine::Transform* parent = view->parent();
    const glm::vec3 base = parent ? parent->transformPoint(LocalCameraPos) : LocalCameraPos;
    const glm::vec3 dir = engine::safeNormalize(base - origin);
    float distance = 0.0f;
    if (dir == glm::vec3(0.0f) || RayDistance <= 0.0f || !ClearDistance(origin, dir, RayDistance, distance)) {
        view->setLocalPosition(LocalCameraPos);
        return false;
    }
    // Pulled in that far the view would sit inside the car itself (backed against a
    // wall, a loose part lying by it): swing it up over the car until it is clear.
    const float radius = ViewClearanceRadius();
    if (InsideOwnCar(origin + dir * distance, radius)) {
        engine::Transform* pitch = transformOf(VerticalRotation);
        // A ray straight up or down has no sideways axis, so the product is near zero and no lift
        // is tried.
        const glm::vec3 side = glm::cross(kUp, dir);
        if (pitch && glm::dot(side, side) > 1e-6f) {
            const glm::vec3 axis = glm::normalize(side);  // turning about it lifts the far end of the ray
            // Where the view may sit when lifted by `lift` degrees; false while that is in the car.
            auto placeLifted = [&](float lift, float& clear) {
                // With a ray along +z the axis is +x, and a negative angle about it raises the far
                // end towards +y. A lifted ray that meets nothing is accepted at full length; a
                // shortened one must also end outside the car.
                const glm::vec3 lifted = engine::angleAxis(-lift, axis) * dir;
                clear = RayDistance;
                return !ClearDistance(origin, lifted, RayDistance, clear) || !InsideOwnCar(origin + lifted * clear, radius);
            };
            for (float lift = kLiftStep; lift <= kMaxLift + 1e-3f; lift += kLiftStep) {
                float clear = 0.0f;
                if (!placeLifted(lift, clear)) continue;
                // The least lift that clears the car, found finer than the steps: the view
                // then rises and settles smoothly instead of in steps from frame to frame.
                float low = lift - kLiftStep, high = lift;
                // Four halvings narrow the 2.5 degree step to about 0.16. If 10 is the first lift
                // that fits, the search runs between 7.5 and 10 and tries 8.75 first. `high` stays
                // a lift that passed, and `clear` is the distance that goes with it.
                for (int i = 0; i < 4; ++i) {
                    const float mid = 0.5f * (low + high);
                    float midClear = 0.0f;
                    if (placeLifted(mid, midClear)) {
                        high = mid;
                        clear = midClear;
                    } else {
                        low = mid;
                    }
                }
                const engine::Transform* yaw = pitch->parent();
                // The pitch node's rotation is expressed in its parent's space, so the world axis
                // has to be converted first.
                const glm::vec3 localAxis = yaw ? yaw->inverseTransformDirection(axis) : axis;
                pitch->setLocalRotation(engine::angleAxis(-high, localAxis) * pitch->localRotation());
                // Placed after the pitch has turned, since that turn carries the view along with
                // it. UpdateRotation eases the pitch back from the lifted angle in the next frame.
                view->setPosition(origin + engine::angleAxis(-high, axis) * dir * clear);
                return true;
            }
        }
    }
    view->setPosition(origin + dir * distance);
    return true;
}

bool CameraController::InsideOwnCar(const glm::vec3& point, float radius) {
    // The body's hull is simpler than what is drawn (mirrors, roof, bumpers): the
    // drawn bounds count too.
    if (const vehicle::VehicleController* vehicle = Vehicle()) {
        const engine::Bounds& b = vehicle->Bounds();
        const glm::vec3 local = vehicle->transform().inverseTransformPoint(point) - b.center;
        // Measured in the car's frame with the box grown by the radius on each side: half a width
        // of 0.9 and a radius of 0.3 reject points up to 1.2 from the middle.
        if (glm::all(glm::lessThanEqual(glm::abs(local), b.extents + glm::vec3(radius)))) return true;
    }
    for (engine::Collider* c : scene().system<engine::PhysicsWorld>().overlapSphere(point, radius))
        if (IsOwnCollider(*c)) return true;
    return false;
}

// Radius of the sphere kept free around the view. It reaches the corners of the near plane, plus
// the shake's furthest offset, and is at least DistanceToObstacle.
float CameraController::ViewClearanceRadius() const {
    float reach = 0.0f;
    if (const engine::Camera* cam = MainCamera.get()) {
        const float halfHeight = std::tan(0.5f * cam->effectiveFieldOfView() * engine::kDeg2Rad);
        // The screen's shape is not known here: a 16:9 screen, split as the viewport says.
        const glm::vec2 rect = cam->viewport.size;
        // A full-width, half-height viewport gives 16:9 times 2, about 3.56. A viewport of no
        // height falls back to 16:9.
        const float aspect = rect.y > 0.0f ? 16.0f / 9.0f * rect.x / rect.y : 16.0f / 9.0f;
        // Distance to a near-plane corner. At 60 degrees and 16:9 the root is about 1.54, so a
        // near distance of 0.1 gives a reach of about 0.15.
        reach = cam->effectiveNear() * std::sqrt(1.0f + halfHeight * halfHeight * (1.0f + aspect * aspect));
    }
    if (const CameraPreset* preset = ActivePreset(); preset && preset->EnableShake) reach += glm::length(preset->ShakeCameraRadius);
    return std::max(DistanceToObstacle, reach);
}

// Counts the bound vehicle and a connected trailer as own, so neither pulls the view in.
bool CameraController::IsOwnCollider(const engine::Collider& collider) const {
    const engine::Transform& t = collider.transform();
    if (const vehicle::VehicleController* vehicle = Vehicle(); vehicle && t.isChildOf(vehicle->transform())) return true;
    if (const vehicle::CarController* car = Car())
        if (const vehicle::VehicleController* trailer = car->ConnectedTrailer(); trailer && t.isChildOf(trailer->transform()))
            return true;
    return false;
}

float CameraController::OwnCarExit(const glm::vec3& origin, const glm::vec3& dir, float length) const {
    // Where the ray leaves the car's drawn bounds (a box in the car's frame); its loose
    // parts beyond them are passed through by the casts anyway.
    const vehicle::VehicleController* vehicle = Vehicle();
    if (!vehicle) return 0.0f;
    const engine::Transform& t = vehicle->transform();
    const engine::Bounds& b = vehicle->Bounds();
    // Origin and direction are both taken into the car's frame, where the bounds are an upright
    // box centred on zero.
    const glm::vec3 o = t.inverseTransformPoint(origin) - b.center;
    const glm::vec3 d = t.inverseTransformDirection(dir);
    float enter = 0.0f, leave = length;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: outside them the ray misses the box, between them this
        // axis sets no limit.
        if (std::abs(d[i]) < 1e-9f) {
            if (std::abs(o[i]) > b.extents[i]) return 0.0f;
            continue;
        }
        // Distances to the two faces on this axis, swapped when the ray runs in the negative
        // direction. From the middle of a box with extent 2, a ray along the axis gets -2 and 2,
        // so `enter` stays 0 and `leave` becomes 2.
        float t0 = (-b.extents[i] - o[i]) / d[i], t1 = (b.extents[i] - o[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    // Only a ray that starts inside the bounds leaves them; one that merely crosses them does not start there.
    return enter <= 0.0f && leave > 0.0f ? leave : 0.0f;
}

// Finds how far the view can go from origin along dir, which must have unit length. Returns true
// if something blocks the way; `distance` is written in both cases and equals `length` when
// nothing does.
bool CameraController::ClearDistance(const glm::vec3& origin, const glm::vec3& dir, float length, float& distance) {
    engine::PhysicsWorld& world = scene().system<engine::PhysicsWorld>();
    const float radius = ViewClearanceRadius();
    const engine::ColliderFilter ignore = [this](const engine::Collider& c) { return IsOwnCollider(c); };
    // What lies within the car itself (a torn-off panel resting in the wreck) cannot be
    // helped: the test starts where the ray leaves the car.
    const float exit = std::min(OwnCarExit(origin, dir, length), length);
    const glm::vec3 start = origin + dir * exit;
    // Zero when the car's bounds cover the whole ray; both casts are then skipped and the way
    // counts as free.
    const float span = length - exit;
    float clear = length;
    bool blocked = false;
    engine::RaycastHit hit;
    if (span > 0.0f && world.sphereCast(start, radius, dir, hit, span, ObstacleMask, ignore)) {
        // Hits are measured from `start`, so the part inside the car is added back: an exit at 2
        // and a hit at 1.5 give 3.5 from the origin.
        clear = exit + hit.distance;
        RayHit = hit;
        blocked = true;
    }
    // The plain ray also sees what the sweep cannot: a surface nearer than the radius
    // (the sweep ignores what it starts in) and very large boxes.
    if (span > 0.0f && world.raycast(start, dir, hit, span + radius, ObstacleMask, ignore) &&
        exit + hit.distance - radius < clear) {
        // The radius is taken off because a plain ray touches the surface itself: 2 + 1.5 with a
        // radius of 0.3 leaves 3.2.
        clear = exit + hit.distance - radius;
        RayHit = hit;
        blocked = true;
    }
    // A very near hit can make `clear` negative, so the view keeps at least the radius from the
    // origin. The inner min holds the lower bound at or below `length`, as clamp requires.
    distance = blocked ? std::clamp(clear, std::min(radius, length), length) : length;
    return blocked;
}

// Shifts the view back when speeding up and forward when braking. It relies on the view having
// just been put at its resting place, as the shift is taken from the present position. A
// CarSpeedDelta of 0.2 with a multiplier of 0.5 moves it back by 0.1.
void CameraController::ApplyGForce() {
    const CameraPreset* preset = ActivePreset();
    engine::Transform* view = transformOf(CameraViewTransform);
    if (!preset || !preset->EnableGForceOffset || !view) return;
    glm::vec3 p = view->localPosition();
    p.z -= CarSpeedDelta * (CarSpeedDelta > 0.0f ? preset->AccelerationGForceMultiplier : preset->BrakeGForceMultiplier);
    view->setLocalPosition(p);
    // Leaning back moves the view past the length the obstacle test checked.
    const glm::vec3 origin = transform().position();
    // A view that moved closer stays within the ray already tested, so the test below runs only
    // for a longer offset. That same condition keeps the division away from a zero length.
    const glm::vec3 offset = view->position() - origin;
    const float length = glm::length(offset);
    float distance = 0.0f;
    if (length > RayDistance && viewSeen() && ClearDistance(origin, offset / length, length, distance))
        view->setPosition(origin + offset / length * distance);
}

void CameraController::UpdateEffects() {
    vehicle::VehicleController* vehicle = Vehicle();
    const float speed = vehicle ? vehicle->CurrentSpeed() : 0.0f;
    // An id of 0 means StartUp has not found the wind's speed parameter.
    if (SpeedID != 0)
        if (engine::AudioEventEmitter* wind = SpeedWindEmitter.get()) wind->SetParameter(SpeedID, speed);

    const CameraPreset* preset = ActivePreset();
    engine::Transform* shake = transformOf(CameraShakeTransform);
    if (!preset || !shake) return;
    if (!preset->EnableShake) {
        shake->setLocalPosition(glm::vec3(0.0f));
        return;
    }
    // The shake grows over this range: from 50 to 150, a speed of 100 gives k = 0.5, which halves
    // both its reach and its pace.
    const float range = preset->MaxSpeedForMaxShake - preset->MinSpeedForStartShake;
    // With no speed range the shake simply switches on at the start speed.
    float k = range > 0.0f ? engine::clamp01((speed - preset->MinSpeedForStartShake) / range)
                           : (speed >= preset->MinSpeedForStartShake ? 1.0f : 0.0f);
    if (speed < preset->MinSpeedForStartShake) {
        TargetShakeCameraPos = glm::vec3(0.0f);
        // Below the start speed the view returns to the centre at full ShakeSpeed; a k of 0 would
        // leave it stuck off centre.
        k = 1.0f;
    } else if (engine::vectorsEqual(shake->localPosition(), TargetShakeCameraPos)) {
        // A new random offset is drawn once the last one is reached, so the view glides between
        // points instead of jittering each frame.
        engine::Random& rng = engine::globalRandom();
        const glm::vec2 r = preset->ShakeCameraRadius;
        TargetShakeCameraPos = glm::vec3(k * rng.range(-r.x, r.x), k * rng.range(-r.y, r.y), 0.0f);
    }
    shake->setLocalPosition(
        engine::moveTowards(shake->localPosition(), TargetShakeCameraPos, k * preset->ShakeSpeed * engine::Time::deltaTime()));
}

// Puts the rig straight onto the reset car instead of letting it glide across from the old place.
// Presets that rotate also snap to the new heading; the others keep theirs.
void CameraController::OnResetCar() {
    transform().setPosition(TargetPoint());
    const CameraPreset* preset = ActivePreset();
    if (preset && preset->EnableRotation) UpdateActiveCamera(true);
}

// While a UserControl is present and the preset rotates, UpdateRotation sets this flag anew each
// frame, so these two handlers count only without one.
void CameraController::OnStartRotateCamera(glm::vec2 /*pos*/) { ManualRotation = true; }
void CameraController::OnEndRotateCamera(glm::vec2 /*pos*/) { ManualRotation = false; }

// The callbacks capture `this`, so they must be gone before the controller is.
void CameraController::onDestroy() {
    _ChangeViewSubscription.reset();
    _TrailerSubscription.reset();
    _ResetSubscription.reset();
}

// Lists the rig's settings and leaves out running state. Unlike BonnetView, it does not call the
// base class's reflect, so fields of the base are not listed.
void CameraController::reflect(engine::Fields& f) {
    f("CameraPresets", CameraPresets);
    f("HorizontalRotation", HorizontalRotation);
    f("VerticalRotation", VerticalRotation);
    f("CameraViewTransform", CameraViewTransform);
    f("CameraShakeTransform", CameraShakeTransform);
    f("MainCamera", MainCamera);
    f("ChangeCameraSpeed", ChangeCameraSpeed);
    f("DistanceAfterMouseMove", DistanceAfterMouseMove);
    f("ObstacleMask", ObstacleMask);
    f("DistanceToObstacle", DistanceToObstacle);
    f("SpeedWindEmitter", SpeedWindEmitter);
    f("CameraRectSize", CameraRectSize);
    f("CameraRectPosP1", CameraRectPosP1);
    f("CameraRectPosP2", CameraRectPosP2);
}

}  // namespace camera
