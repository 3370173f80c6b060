#pragma once
// Where a vehicle last stood with every wheel on static ground: the place it is
// put back at when it leaves the world, or is reset or respawned in mid-air.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace vehicle {

struct GroundedPlace {
    glm::vec3 position{0.0f};         // root position then
    glm::quat rotation{1, 0, 0, 0};  // root rotation then (following the ground's slope)

    // Height above the remembered root position at which the vehicle is put
    // back: the wheels drop onto the ground instead of starting in it.
    static constexpr float RespawnLift = 0.3f;

    // Upright, with the heading the vehicle had there.
    glm::quat RespawnRotation() const;
    // The remembered position, lifted by RespawnLift and by what levelling the
    // vehicle on a slope lowers its nose or tail (half of `vehicleSize` along
    // the slope's tilt).
    glm::vec3 RespawnPosition(float vehicleSize) const;
};

}  // namespace vehicle
