#pragma once
// Result of a ray or sphere cast.

#include <glm/glm.hpp>

namespace engine {

class Collider;
class RigidBody;

struct RaycastHit {
    glm::vec3 point{0.0f};         // world point of the hit (sphere casts: the touching point)
    glm::vec3 normal{0.0f};        // unit surface normal at the hit, facing the caster
    float distance = 0.0f;         // m along the direction from the origin
    Collider* collider = nullptr;  // valid until the end of the frame
    RigidBody* rigidbody = nullptr;  // the collider's body; null for static colliders
};

}  // namespace engine
