#pragma once
// Query helpers shared by the world and the wheels (engine internal).

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/physics/raycast_hit.h"

class btCollisionWorld;
class btCollisionObject;

namespace engine::physics_detail {

// Closest non-trigger hit on the layers in mask, skipping `exclude`. The world's
// bounding boxes must be current.
bool castRay(btCollisionWorld& world, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
             std::uint32_t mask, const btCollisionObject* exclude, RaycastHit& hit);

}  // namespace engine::physics_detail
