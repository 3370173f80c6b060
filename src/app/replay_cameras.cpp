/*
 * Decides which view a replay is seen through and moves the replay's own camera. A mode change
 * goes through setMode, which has apply switch between that camera and the game's views and then
 * calls update so the new view is placed at once. After that update runs once per frame, puts the
 * camera back if its handle has gone empty, and poses it from the state flyFree gathered or from
 * the watched car. In Player mode it leaves the view to the game's cameras.
 */
#include "app/replay_cameras.h"

#include <cmath>

#include "app/replay_players.h"
#include "camera/camera_controller.h"
#include "engine/math/math.h"
#include "engine/physics/rigid_body.h"
#include "vehicle/car_controller.h"

namespace app {

namespace {
// Pitch is applied first and yaw second, so the horizon stays level. Yaw 90 turns forward (0,0,1)
// into (1,0,0).
glm::quat yawPitch(float yawDegrees, float pitchDegrees) {
    // Positive yaw turns forward towards right, positive pitch here looks up.
    return glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)) * glm::angleAxis(glm::radians(-pitchDegrees), glm::vec3(1, 0, 0));
}
}  // namespace

std::string ReplayCameras::modeName() const {
    switch (mode_) {
        case Mode::Player: return "player";
        case Mode::Free: return "free";
        case Mode::Trackside: return "trackside";
    }
    return "";
}

engine::Camera* ReplayCameras::ensureCamera(engine::Scene& scene) {
    if (!camera_) {
        switchedOff_.clear();  // a fresh scene: its views are all its own again
        engine::SceneObject* o = scene.createObject("ReplayCamera");
        auto* c = o->addComponent<engine::Camera>();
        c->fieldOfView = 50.0f;
        c->farPlane = 3000.0f;
        c->order = 50.0f;  // over the game's views
        camera_ = engine::Handle<engine::Camera>(c);
        freePlaced_ = tracksidePlaced_ = false;  // a restarted scene starts the views afresh
    }
    return camera_.get();
}

void ReplayCameras::enableGameCameras(engine::Scene& scene, bool on) {
    if (on) {
        for (auto& c : switchedOff_)
            if (c) c->setEnabled(true);
        switchedOff_.clear();
        return;
    }
    // Views that were already off are not noted, so going back to Player does not turn on a camera
    // the game had disabled.
    for (engine::Camera* c : scene.findComponents<engine::Camera>())
        if (c != camera_.get() && c->enabled()) {
            c->setEnabled(false);
            switchedOff_.emplace_back(c);
        }
}

void ReplayCameras::setMode(engine::Scene& scene, Mode mode) {
    mode_ = mode;
    apply(scene);
    // Forces a new spot near the car, and update does not count that first placement as a cut.
    if (mode == Mode::Trackside) tracksidePlaced_ = false;
    update(scene);
}

void ReplayCameras::apply(engine::Scene& scene) {
    engine::Camera* own = ensureCamera(scene);
    own->setEnabled(mode_ != Mode::Player);
    enableGameCameras(scene, mode_ == Mode::Player);
}

void ReplayCameras::nextPlayerPreset(engine::Scene& scene) {
    if (mode_ != Mode::Player) setMode(scene, Mode::Player);
    if (auto* rig = scene.findComponent<camera::CameraController>()) rig->SetNextCamera();
}

void ReplayCameras::flyFree(const glm::vec3& move, float yawDegrees, float pitchDegrees, float seconds) {
    if (mode_ != Mode::Free) return;
    freeYaw_ += yawDegrees;
    // Stopping short of 90 degrees keeps the view from tipping over backwards: 80 plus 15 becomes
    // 89.
    freePitch_ = std::clamp(freePitch_ + pitchDegrees, -89.0f, 89.0f);
    constexpr float kSpeed = 20.0f;  // m/s
    freePosition_ += yawPitch(freeYaw_, freePitch_) * move * kSpeed * seconds;
}

bool ReplayCameras::watchedCar(engine::Scene& scene, glm::vec3& position, glm::vec3& velocity) const {
    auto players = replayPlayerCars(scene);
    vehicle::CarController* car = players.empty() ? scene.findComponent<vehicle::CarController>() : players.front();
    if (!car) return false;
    position = car->transform().position();
    velocity = car->RB() ? car->RB()->velocity() : glm::vec3(0.0f);
    return true;
}

void ReplayCameras::update(engine::Scene& scene) {
    // Read before ensureCamera fills the handle; a new camera needs apply to match it to the
    // current mode.
    const bool fresh = !camera_;
    engine::Camera* own = ensureCamera(scene);
    if (fresh) apply(scene);
    if (mode_ == Mode::Player) return;
    glm::vec3 car(0.0f), velocity(0.0f);
    const bool haveCar = watchedCar(scene, car, velocity);
    if (mode_ == Mode::Free) {
        if (!freePlaced_) {
            freePosition_ = haveCar ? car + glm::vec3(0.0f, 6.0f, -14.0f) : glm::vec3(0.0f, 10.0f, 0.0f);
            freeYaw_ = 0.0f;
            freePitch_ = -15.0f;
            freePlaced_ = true;
        }
        own->transform().setPositionAndRotation(freePosition_, yawPitch(freeYaw_, freePitch_));
        return;
    }
    if (!haveCar) return;
    glm::vec3 heading = glm::vec3(velocity.x, 0.0f, velocity.z);
    // Below 1 m/s the direction is unreliable and may be zero, which cannot be normalized, so the
    // last heading is kept.
    heading = glm::length(heading) > 1.0f ? glm::normalize(heading) : tracksideAlong_;
    // A new camera has the car at -45 along the heading, so on a straight the cut comes after
    // about 70 m. The distance test, 112.5 m, catches a car that turned off or was moved
    // elsewhere.
    const bool passed = tracksidePlaced_ && glm::dot(car - tracksidePosition_, tracksideAlong_) > kTracksideCutBehind;
    const bool lost = tracksidePlaced_ && glm::length(car - tracksidePosition_) > kTracksideAhead * 2.5f;
    if (!tracksidePlaced_ || passed || lost) {
        // With heading (0,0,1) this is (1,0,0), so a car at the origin gets its camera at (9, 2.5,
        // 45).
        const glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0, 1, 0), heading));
        tracksidePosition_ = car + heading * kTracksideAhead + side * kTracksideSide + glm::vec3(0.0f, kTracksideHeight, 0.0f);
        tracksideAlong_ = heading;
        if (tracksidePlaced_) ++cuts_;
        tracksidePlaced_ = true;
    }
    const glm::vec3 look = car - tracksidePosition_;
    if (glm::length(look) > 0.01f) own->transform().setPositionAndRotation(tracksidePosition_, engine::lookRotation(glm::normalize(look)));
}

}  // namespace app
