/*
 * Stateless formulas that turn an aim angle and speeds into a target speed, a pedal and a steering
 * input, with guards against dividing by zero.
 */
#include "ai/drive_math.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace ai {

float SignedAngleTo(const engine::Transform& car, const glm::vec3& world) {
    glm::vec3 local = car.inverseTransformPoint(world);
    local.y = 0;
    if (local.x == 0 && local.z == 0) return 0;
    return std::atan2(local.x, local.z) * engine::kRad2Deg;
}

float TurnFactor(float absAngle, float lookAngle) {
    // A look angle of 0 would make every turn infinitely sharp; treat it as "no slowing".
    if (!(lookAngle > 0)) return 1;
    // With a look angle of 60, an angle of 15 gives 0.75, 60 gives 0 and 90 gives 0.5.
    return engine::clamp01(std::fabs(1.0f - absAngle / lookAngle));
}

float TurnSpeed(float turnFactor, float minSpeed, float upper, float maxSpeed) {
    return std::min(std::max(minSpeed + turnFactor * (upper - minSpeed), minSpeed), maxSpeed);
}

float SpeedRatio(float target, float speed) {
    if (speed > 0) return target / speed - 1.0f;
    return target > 0 ? 1.0f : 0.0f;
}

float RacePedal(float r) {
    if (r >= 0) return std::min(1.0f, r / kThrottleBand);
    if (r > -kCoastBand) return 0;
    // At r = -0.05 the car is 0.03 past the coasting band, half of kBrakeBand, so the pedal is
    // -0.5.
    return std::max(-1.0f, (r + kCoastBand) / kBrakeBand);
}

float FollowSpeed(float target, float aheadSpeed, float distance, float aggressiveness, float reach) {
    const float follow = engine::lerp(aheadSpeed, target, aggressiveness);
    // With target 30, a vehicle at 10 and aggressiveness 0.5, follow is 20; at 12 m with a reach
    // of 20 the result is 25.
    return std::min(target, engine::lerp(follow, target, (distance - 2) / reach));
}

DriftPedal DriftPedalFor(float absAngle, float lookAngle, float r) {
    if (absAngle > lookAngle * 0.5f) return {engine::clamp01(r), r < -0.2f};
    return {glm::clamp(r, -1.0f, 1.0f), false};
}

float SteerInput(float angle, float maxSteerAngle, float gain) {
    if (!(maxSteerAngle > 0)) return 0;
    return glm::clamp(angle / maxSteerAngle * gain, -1.0f, 1.0f);
}

}  // namespace ai
