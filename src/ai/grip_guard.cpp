#include "ai/grip_guard.h"

#include <algorithm>
#include <cmath>

#include "vehicle/car_controller.h"
#include "vehicle/wheel.h"

namespace ai {

GripReading GripReading::of(const vehicle::CarController& car) {
    GripReading g;
    for (const auto& w : car.Wheels) {
        if (!w || !w->enabled() || !w->IsGrounded()) continue;
        const float slip = w->CurrentForwardSlip();
        g.wheelSlip = std::max(g.wheelSlip, slip);
        if (w->DriveWheel) g.driveSlip = std::max(g.driveSlip, slip);
    }
    g.slideAngle = car.VelocityAngle();
    g.speed = car.CurrentSpeed();
    return g;
}

namespace {

float follow(float limit, bool pastGrip, float dt, float floor) {
    if (pastGrip) return std::max(floor, limit - GripGuard::kCutRate * dt);
    return std::min(1.0f, limit + GripGuard::kRestoreRate * dt);
}

}  // namespace

float GripGuard::Limit(float pedal, const GripReading& grip, float dt) {
    const bool sliding = grip.speed > kSlideSpeed && std::fabs(grip.slideAngle) > kSlideAngle;
    // A slide limits both pedals also while the car coasts, so that it does
    // not floor or stamp on them again halfway through it: braking into a
    // corner with the rear stepping out spins the car as surely as flooring it
    // does. Wheels spinning under throttle say nothing about the brake.
    throttleLimit_ = follow(throttleLimit_, grip.driveSlip > kSpinSlip || sliding, dt, kMinThrottle);
    brakeLimit_ = follow(brakeLimit_, (pedal < 0 && grip.wheelSlip > kLockSlip) || sliding, dt, kMinBrake);
    return pedal > 0 ? std::min(pedal, throttleLimit_) : std::max(pedal, -brakeLimit_);
}

}  // namespace ai
