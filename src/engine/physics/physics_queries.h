#pragma once
// Query helpers shared by the world and the wheels (engine internal).

#include <cstdint>
#include <functional>

#include <glm/glm.hpp>

#include "engine/physics/raycast_hit.h"

class btCollisionWorld;
class btCollisionObject;

namespace engine {
class Collider;
}

namespace engine::physics_detail {

// Closest non-trigger hit on the layers in mask, skipping `exclude` and the colliders
// that `ignore` (when set) answers true for. The world's bounding boxes must be current.
bool castRay(btCollisionWorld& world, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
             std::uint32_t mask, const btCollisionObject* exclude, RaycastHit& hit,
             const std::function<bool(const Collider&)>* ignore = nullptr);

class SteppingWorld;
class MovingBoxes;

// The same for a ray that crosses few columns of the static grid (a wheel's ray
// down to the ground), seeing only the static colliders near it and the objects
// of `moving` (the world's movable objects, built since their boxes last changed)
// near it; other rays go to castRay.
bool castShortRay(SteppingWorld& world, const MovingBoxes& moving, const glm::vec3& origin, const glm::vec3& direction,
                  float maxDistance, std::uint32_t mask, const btCollisionObject* exclude, RaycastHit& hit);

}  // namespace engine::physics_detail
