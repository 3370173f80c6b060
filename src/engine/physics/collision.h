#pragma once
// What a collision report carries. Each side of a touching pair gets its own
// report, seen from that side:
//   - contact normals point from the other collider into the receiving body;
//   - relativeVelocity is the other body's velocity minus the receiver's (m/s),
//     both taken before the step that made the contact (so an impact reports its
//     approach speed, not the rebound); static colliders count as still;
//   - impulse is the total impulse the solver applied to the receiver for this
//     pair in the step (N s), normal and friction parts together.
// Pointers in a report are valid during the callback only (nothing is freed
// before the end of the frame); keep a Handle if you need one later.

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Collider;
class RigidBody;
class SceneObject;

struct ContactPoint {
    glm::vec3 point{0.0f};        // world position of the contact (between the two surfaces)
    glm::vec3 normal{0.0f};       // unit, from the other collider into the receiver
    float separation = 0.0f;      // metres; negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    Collider* collider = nullptr;       // the other collider
    RigidBody* rigidbody = nullptr;     // the other collider's body; null for a static collider
    Collider* thisCollider = nullptr;   // the receiver's collider of this pair
    RigidBody* thisRigidbody = nullptr; // the receiver's body; null when the receiver is static
    glm::vec3 relativeVelocity{0.0f};   // m/s, other minus own
    glm::vec3 impulse{0.0f};            // N s, applied to the receiver
    std::vector<ContactPoint> contacts; // empty in exit reports

    std::size_t contactCount() const { return contacts.size(); }
    // The other collider's object (null if there is none).
    SceneObject* otherObject() const;
};

}  // namespace engine
