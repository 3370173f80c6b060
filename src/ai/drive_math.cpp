#include "ai/drive_math.h"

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
    return engine::clamp01(std::fabs(1.0f - absAngle / lookAngle));
}

float SpeedRatio(float target, float speed) {
    if (speed > 0) return target / speed - 1.0f;
    return target > 0 ? 1.0f : 0.0f;
}

float SteerInput(float angle, float maxSteerAngle, float gain) {
    if (!(maxSteerAngle > 0)) return 0;
    return glm::clamp(angle / maxSteerAngle * gain, -1.0f, 1.0f);
}

}  // namespace ai
