#pragma once
// A small driving scene with holes: two 10 m wide roads that stop at z = 50
// with nothing beyond, the second with a kicker at z = 20 that throws a car at
// 15 m/s about a second into the air. Its kill height is -10. The game controller
// puts the hatchback at the start of the first road.
//
// The fixture also keeps what a test needs to judge a recovery by itself: the
// car's pose at the last fixed step at which all of its wheels were grounded.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/scripted_driver.h"
#include "game/game_controller.h"
#include "support/scene_test.h"
#include "vehicle/car_controller.h"
#include "vehicle/wheel.h"

namespace testing_support {

// Degrees about up from +Z, positive toward +X.
inline float Heading(const glm::vec3& forward) { return std::atan2(forward.x, forward.z) * 57.29578f; }

class LedgeScene : public SceneTest {
protected:
    static constexpr float kKillHeight = -10.0f;
    static constexpr float kRoadEnd = 50.0f;
    static constexpr float kKickerLane = 20.0f;

    void SetUp() override {
        file_ = std::filesystem::temp_directory_path() / "ledge_scene.json";
        std::ofstream(file_) << R"({"objects": [
  {"name": "GameController", "components": [{"type": "GameController"}]},
  {"name": "GroundDetection", "components": [{"type": "GroundDetection",
    "fields": {"DefaultGroundConfig": {"asset": "ground_asphalt"}}}]},
  {"name": "WorldLimits", "components": [{"type": "WorldLimits", "fields": {"KillHeight": -10}}]},
  {"name": "Road", "position": [0, -0.5, 20], "components": [{"type": "BoxCollider", "fields": {"size": [10, 1, 60]}}]},
  {"name": "KickerRoad", "position": [20, -0.5, 20], "components": [{"type": "BoxCollider", "fields": {"size": [10, 1, 60]}}]},
  {"name": "Kicker", "position": [20, 0.63, 20], "rotation": [-12, 0, 0],
   "components": [{"type": "BoxCollider", "fields": {"size": [6, 0.4, 8]}}]},
  {"name": "Start", "tag": "Respawn", "position": [0, 0.05, 0]}
]})";
        ASSERT_NO_FATAL_FAILURE(loadScene(file_.string()));
        run(0.02f);  // the game controller spawns the car
        controller = game::GameController::Instance();
        ASSERT_NE(controller, nullptr);
        car = controller->PlayerCar1.get();
        ASSERT_NE(car, nullptr);
        driver = car->object().addComponent<app::ScriptedDriver>();
        step(50);  // settle on the wheels
    }
    void TearDown() override { std::filesystem::remove(file_); }

    // Puts the car, at rest, at the start of a road (x) heading +Z, and lets it settle.
    void startAt(float x) {
        car->transform().setPositionAndRotation({x, 0.3f, 0}, glm::quat(1, 0, 0, 0));
        car->RB()->setVelocity(glm::vec3(0.0f));
        car->RB()->setAngularVelocity(glm::vec3(0.0f));
        step(50);
    }
    // Fixed steps of 0.02 s, one per frame, noting after each the last grounded pose.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            run(0.02f);
            if (!car) continue;
            ++steps;
            lowest = std::min(lowest, car->transform().position().y);
            if (allWheelsGrounded()) {
                groundedPosition = car->transform().position();
                groundedForward = car->transform().forward();
                groundedAtStep = steps;
            }
        }
    }
    bool allWheelsGrounded() const {
        for (const auto& w : car->Wheels)
            if (!w || !w->IsGrounded()) return false;
        return !car->Wheels.empty();
    }

    game::GameController* controller = nullptr;
    vehicle::CarController* car = nullptr;
    long steps = 0;
    long groundedAtStep = -1;
    glm::vec3 groundedPosition{0.0f}, groundedForward{0, 0, 1};
    float lowest = 0;

private:
    std::filesystem::path file_;
};

}  // namespace testing_support
