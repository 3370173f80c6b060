/*
 * Turns a remembered root pose into an upright, raised one from which a vehicle can drop back onto
 * its wheels.
 */
#include "vehicle/grounded_place.h"

#include <algorithm>
#include <cmath>

#include "engine/math/math.h"

namespace vehicle {

glm::quat GroundedPlace::RespawnRotation() const {
    const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
    if (forward.x * forward.x + forward.z * forward.z < 1e-8f) return glm::quat(1, 0, 0, 0);  // nose straight up or down
    const float yaw = glm::degrees(std::atan2(forward.x, forward.z));
    return engine::eulerToQuat({0, yaw, 0});
}

glm::vec3 GroundedPlace::RespawnPosition(float vehicleSize) const {
    const float upY = std::clamp((rotation * glm::vec3(0, 1, 0)).y, -1.0f, 1.0f);
    const float sinTilt = std::sqrt(std::max(0.0f, 1.0f - upY * upY));
    // On a 30 degree slope a 4 m vehicle is raised 0.3 + 0.5 * 4 * 0.5 = 1.3 m.
    return position + glm::vec3(0, RespawnLift + 0.5f * vehicleSize * sinTilt, 0);
}

}  // namespace vehicle
