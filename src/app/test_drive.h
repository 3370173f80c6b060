#pragma once
// One car on a freshly loaded proving ground with a driver the caller steers,
// stepped at a fixed frame time: the road tests of the figures tool and the
// full-throttle runs behind the race tool's reference lap.

#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "app/reference_lap.h"
#include "app/scripted_driver.h"
#include "engine/core/runtime.h"

namespace vehicle {
class CarController;
}

namespace app {

constexpr float kStep = 0.02f;  // frame time of a test drive, one fixed step

class TestDrive {
public:
    TestDrive();
    ~TestDrive();
    // Loads the proving ground, clones the named car at its start and lets it
    // settle on its springs. False, with `error` set, when the scene or car is missing.
    bool start(const std::string& car, std::string& error);
    void step();
    vehicle::CarController& car() { return *car_; }
    DriverValues& input() { return driver_->values; }
    engine::Scene& scene() { return runtime_->scene(); }
    glm::vec3 startPosition() const { return startPosition_; }
    double simulated() const { return simulated_; }

    // Steers toward a point on the line x = startX, `ahead` metres down the road.
    void holdLine(float ahead = 25.0f);
    void steerToward(const glm::vec3& target);
    // Throttle and brake toward a speed (m/s).
    void holdSpeed(float target);
    // Full throttle down the straight, holding the line, until top speed (less than
    // 1 km/h gained in 4 s, after the first 10 s) or the straight's end; `eachStep`
    // sees the time since the throttle went down after every step. Returns the best speed, m/s.
    float runFlatOut(const std::function<void(double t)>& eachStep);

private:
    std::unique_ptr<engine::Runtime> runtime_;
    vehicle::CarController* car_ = nullptr;
    ScriptedDriver* driver_ = nullptr;
    glm::vec3 startPosition_{0.0f};
    double simulated_ = 0;
};

// Full throttle from rest along the proving ground's straight until the speed
// stops rising: the car's acceleration by speed and its top speed.
bool measureAccelerationCurve(const std::string& car, AccelerationCurve& out, std::string& error);

}  // namespace app
