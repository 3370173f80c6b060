/*
 * Drives one car by script on a runtime advanced in fixed steps. start() has to succeed first,
 * because the other methods use the car and driver it sets up. The steering and speed helpers only
 * write the driver's inputs, which take effect when step() runs a frame. The full-throttle run
 * repeats that pair, and the acceleration curve is built from the times it reports.
 */
#include "app/test_drive.h"

#include <algorithm>
#include <vector>

#include "app/player_car.h"
#include "engine/core/time.h"
#include "engine/math/math.h"
#include "vehicle/car_controller.h"

namespace app {

TestDrive::TestDrive() = default;
TestDrive::~TestDrive() = default;

bool TestDrive::start(const std::string& car, std::string& error) {
    engine::Time::reset();
    runtime_ = std::make_unique<engine::Runtime>();
    if (!runtime_->loadSceneNow("proving_ground", &error)) return false;
    car_ = preparePlayerCar(runtime_->scene(), car, error);
    if (!car_) return false;
    driver_ = car_->object().addComponent<ScriptedDriver>();
    startPosition_ = car_->transform().position();
    // A hundred steps of 0.02 s make two simulated seconds, which simulated() includes.
    for (int i = 0; i < 100; ++i) step();  // settle on the suspension
    return true;
}

void TestDrive::step() {
    runtime_->frame(kStep);
    simulated_ += kStep;
}

void TestDrive::holdLine(float ahead) {
    const glm::vec3 p = car_->transform().position();
    const glm::vec3 target(startPosition_.x, p.y, p.z + ahead);
    steerToward(target);
}

void TestDrive::steerToward(const glm::vec3& target) {
    const glm::vec3 fwd = car_->transform().forward();
    const glm::vec3 to = target - car_->transform().position();
    const float angle = engine::signedAngle({fwd.x, 0, fwd.z}, {to.x, 0, to.z}, {0, 1, 0});
    const float maxSteer = std::max(car_->Steer.MaxSteerAngle, 1.0f);
    // An error of a third of the maximum steering angle gives 0.5, and two thirds or more gives
    // full lock. The floor of 1 above keeps the division away from zero.
    input().horizontal = std::clamp(angle / maxSteer * 1.5f, -1.0f, 1.0f);
}

void TestDrive::holdSpeed(float target) {
    const float v = car_->CurrentSpeed();
    // At the target the throttle rests at 0.15, and 1 m/s below it is 0.75. Braking starts only
    // 1.5 m/s above the target, so the car coasts in between.
    input().acceleration = std::clamp((target - v) * 0.6f + 0.15f, 0.0f, 1.0f);
    input().brakeReverse = v > target + 1.5f ? std::clamp((v - target - 1.5f) * 0.3f, 0.0f, 1.0f) : 0.0f;
}

float TestDrive::runFlatOut(const std::function<void(double t)>& eachStep) {
    input().acceleration = 1;
    double t = 0, lastCheck = 0;
    float best = 0, bestAtCheck = 0;
    while (t < 240) {
        holdLine();
        step();
        t += kStep;
        eachStep(t);
        best = std::max(best, car_->CurrentSpeed());
        if (t - lastCheck >= 4) {
            // Checks at about 4 and 8 s only move the marks; the one near 12 s is the first that
            // can end the run.
            if (best - bestAtCheck < 1.0f / 3.6f && t > 10) break;
            bestAtCheck = best;
            lastCheck = t;
        }
        if (car_->transform().position().z - startPosition_.z > 4850) break;  // end of the straight
    }
    return best;
}

bool measureAccelerationCurve(const std::string& car, AccelerationCurve& out, std::string& error) {
    TestDrive d;
    if (!d.start(car, error)) return false;
    std::vector<double> reachedAt;  // first time at 1, 2, 3, ... m/s
    // Entry i holds the time for i + 1 m/s. A step from 2.9 to 4.1 m/s records 3 and 4 at the same
    // time, and a later dip in speed adds nothing.
    const float best = d.runFlatOut([&](double t) {
        while (d.car().CurrentSpeed() >= static_cast<float>(reachedAt.size() + 1)) reachedAt.push_back(t);
    });
    out = AccelerationCurve::fromSpeedCrossings(reachedAt, best);
    return true;
}

}  // namespace app
