#include "game/traffic/traffic_car_control.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/traffic/traffic_manager.h"

namespace traffic {

namespace {

constexpr float kLaneHalfWidth = 2.4f;  // a car this far beside my line is in my lane
constexpr float kLookAround = 60.0f;    // m ahead that the driver watches

float wrapAhead(float d, float length) {
    if (length <= 0) return d;
    d = std::fmod(d, length);
    return d < 0 ? d + length : d;
}

}  // namespace

void TrafficCarControl::reflect(engine::Fields& f) {
    f("CruiseSpeed", CruiseSpeed);
    f("StandstillGap", StandstillGap);
    f("TimeGap", TimeGap);
    f("Deceleration", Deceleration);
}

void TrafficCarControl::Place(TrafficManager* manager, ai::AIPath* lane, float distance) {
    manager_ = manager;
    lane_ = engine::Handle<ai::AIPath>(lane);
    distance_ = distance;
}

void TrafficCarControl::onEnable() {
    if (auto* car = object().getComponent<vehicle::CarController>()) car->SetCarControl(this);
}

void TrafficCarControl::Stop() {
    acceleration_ = brake_ = horizontal_ = 0.0f;
    handBrake_ = true;
    targetSpeed_ = 0.0f;
}

void TrafficCarControl::Track(const glm::vec3& position) {
    // Progress only forwards, in small steps: the nearest route point ahead.
    ai::AIPath* lane = lane_.get();
    auto gap = [&](float d) { return glm::length(lane->GetRoutePoint(d).Position - position); };
    float best = gap(distance_);
    for (int i = 0; i < 40; ++i) {
        const float next = gap(distance_ + 1.0f);
        if (next > best) break;
        best = next;
        distance_ += 1.0f;
    }
    if (lane->LoopedPath) distance_ = wrapAhead(distance_, lane->Length());
}

float TrafficCarControl::FreeRoadAhead(const glm::vec3& position, const glm::vec3& forward) const {
    float free = kLookAround;
    ai::AIPath* lane = lane_.get();
    const float length = lane->Length();
    const vehicle::VehicleController* self = object().getComponent<vehicle::VehicleController>();
    for (const auto& handle : manager_->Vehicles()) {
        const vehicle::VehicleController* other = handle.get();
        if (!other || other == self || !other->object().activeInHierarchy()) continue;
        const glm::vec3 p = other->transform().position();
        const glm::vec3 d = p - position;
        if (glm::dot(d, d) > kLookAround * kLookAround * 1.5f) continue;
        const auto* driver = other->object().getComponent<TrafficCarControl>();
        if (driver && driver->Lane() == lane) {
            // Another car of my lane: its distance along the lane, bends and all.
            const float ahead = wrapAhead(driver->Distance() - distance_, length);
            if (ahead > 0.0f && ahead < free) free = ahead;
            continue;
        }
        // Anything else: ahead of me and within my lane's width, on the straight line.
        const float along = glm::dot(d, forward);
        if (along <= 0.0f || along >= free) continue;
        const glm::vec3 side = d - forward * along;
        if (glm::length(glm::vec3(side.x, 0.0f, side.z)) < kLaneHalfWidth) free = along;
    }
    // A junction another car is crossing: stop at its edge. A car that has rolled
    // over the edge waits there too; one already past its middle clears it instead.
    glm::vec3 centre(0.0f);
    const float junction = manager_->JunctionAhead(lane, distance_, kLookAround, centre);
    if (junction > 0.5f * manager_->JunctionRadius && manager_->JunctionTaken(centre, *this)) {
        const float stopLine = std::max(0.0f, junction - manager_->JunctionRadius);
        free = std::min(free, stopLine + StandstillGap);
    }
    return free;
}

void TrafficCarControl::onFixedStep() {
    auto* car = object().getComponent<vehicle::CarController>();
    ai::AIPath* lane = lane_.get();
    if (!car || !manager_ || !lane || !lane->CanBeDriven()) {
        Stop();
        return;
    }
    const engine::Transform& t = transform();
    const glm::vec3 position = t.position();
    Track(position);
    const float speed = car->CurrentSpeed();

    // Steer for a point on the lane ahead, farther at speed.
    const float look = 6.0f + speed * 0.6f;
    const glm::vec3 aim = lane->GetRoutePoint(distance_ + look).Position - position;
    const glm::vec3 forward = t.forward();
    const float angle = std::atan2(glm::dot(aim, t.right()), glm::dot(aim, forward));
    horizontal_ = std::clamp(glm::degrees(angle) / 20.0f, -1.0f, 1.0f);

    // The lane's lowest limit over the next stretch, and room to stop behind anything ahead.
    float target = CruiseSpeed;
    for (float d = 0.0f; d <= 40.0f; d += 10.0f)
        target = std::min(target, std::max(2.0f, lane->GetRoutePoint(distance_ + d).SpeedLimit));
    const float room = FreeRoadAhead(position, forward) - StandstillGap;
    const float safe = room <= 0.0f ? 0.0f
                                    : std::min(std::sqrt(2.0f * Deceleration * room), room / std::max(0.1f, TimeGap));
    targetSpeed_ = std::min(target, safe);

    const float error = targetSpeed_ - speed;
    if (targetSpeed_ < 0.5f && speed < 1.5f) {
        Stop();
        return;
    }
    handBrake_ = false;
    if (error > 0.0f) {
        acceleration_ = std::clamp(0.2f + error * 0.25f, 0.0f, 1.0f);
        brake_ = 0.0f;
    } else if (error < -0.5f && speed > 1.0f) {
        acceleration_ = 0.0f;
        brake_ = std::clamp(-error * 0.25f, 0.0f, 1.0f);  // the pedal brakes while the car rolls forwards
    } else {
        acceleration_ = brake_ = 0.0f;
    }
}

}  // namespace traffic
