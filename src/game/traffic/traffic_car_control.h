#pragma once
// The driver of one traffic car: keeps to its lane (a route), holds the traffic
// speed or the lane's lower limit, keeps its distance behind whatever drives
// ahead of it, and waits before a junction that another car is crossing.

#include "ai/ai_path.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "vehicle/car_control.h"
#include "vehicle/car_controller.h"

namespace traffic {

class TrafficManager;

class TrafficCarControl : public engine::Component, public vehicle::ICarControl {
    SANDBOX_COMPONENT(TrafficCarControl)
public:
    float CruiseSpeed = 13.9f;  // m/s (50 km/h)
    float StandstillGap = 7.0f; // m between centres of two cars at rest, one behind the other
    float TimeGap = 1.2f;       // s of following distance on top of it
    float Deceleration = 3.5f;  // m/s^2 the driver plans its stops with

    float Acceleration() const override { return acceleration_; }
    float BrakeReverse() const override { return brake_; }
    float Horizontal() const override { return horizontal_; }
    bool HandBrake() const override { return handBrake_; }
    bool Boost() const override { return false; }

    // Puts the driver on `lane` at `distance` metres along it.
    void Place(TrafficManager* manager, ai::AIPath* lane, float distance);
    ai::AIPath* Lane() const { return lane_.get(); }
    float Distance() const { return distance_; }
    // The speed it aimed at in its latest step (for tests and the debug view).
    float TargetSpeed() const { return targetSpeed_; }

    void reflect(engine::Fields& f) override;
    void onEnable() override;
    void onFixedStep() override;

private:
    void Track(const glm::vec3& position);
    float FreeRoadAhead(const glm::vec3& position, const glm::vec3& forward) const;
    void Stop();

    engine::Handle<ai::AIPath> lane_;
    TrafficManager* manager_ = nullptr;  // owns this car's pool; outlives it within the scene
    float distance_ = 0.0f;
    float targetSpeed_ = 0.0f;
    float acceleration_ = 0.0f, brake_ = 0.0f, horizontal_ = 0.0f;
    bool handBrake_ = true;
};

}  // namespace traffic
