#pragma once
// How a vehicle's contact with something moves: the speed at which the two
// surfaces slide over each other at the contact point (rotation included, not
// only the bodies' centres), and which way. Sparks and scuff marks both start
// from it.

#include <glm/glm.hpp>

#include "engine/physics/collision.h"

namespace effects {

struct ContactMotion {
    glm::vec3 slide{0.0f};  // own surface's velocity minus the other's, along the contact plane (m/s)
    float slideSpeed = 0.0f;
    float approachSpeed = 0.0f;  // towards the other surface along the normal (m/s, >= 0)
};

// The motion at `contact` of the receiver of `collision` against the other side.
ContactMotion contactMotion(const engine::Collision& collision, const engine::ContactPoint& contact);

// Whether the other side of a collision is a fixed part of the world (a wall, a
// barrier, the road): no body, or a body that nothing pushes (kinematic).
bool hitsFixedWorld(const engine::Collision& collision);

// Whether the receiver's collider of this contact belongs to a wheel (rubber,
// which leaves no sparks and no scuffs).
bool isWheelContact(const engine::ContactPoint& contact);

}  // namespace effects
