/*
 * Works out how two touching surfaces move against each other and sorts contacts by what is
 * touched. contactMotion splits the relative velocity into a part along the normal and a part
 * across it. The two tests let callers drop contacts with loose objects or by wheels.
 */
#include "effects/scrape_contact.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "vehicle/wheel.h"

namespace effects {

ContactMotion contactMotion(const engine::Collision& collision, const engine::ContactPoint& contact) {
    const glm::vec3 own = collision.thisRigidbody ? collision.thisRigidbody->pointVelocity(contact.point) : glm::vec3(0.0f);
    const glm::vec3 other = collision.rigidbody ? collision.rigidbody->pointVelocity(contact.point) : glm::vec3(0.0f);
    const glm::vec3 relative = own - other;
    const glm::vec3 n = contact.normal;
    // With a relative velocity of (10, 0, -2) and normal (0, 0, 1) this is -2, so slide becomes
    // (10, 0, 0) and approachSpeed 2. The split needs a normal of unit length.
    const float along = glm::dot(relative, n);
    ContactMotion m;
    m.slide = relative - n * along;
    m.slideSpeed = glm::length(m.slide);
    // The normal points from the other side into us: moving against it closes the gap.
    m.approachSpeed = std::max(0.0f, -along);
    return m;
}

bool hitsFixedWorld(const engine::Collision& collision) {
    if (!collision.collider) return false;
    return !collision.rigidbody || collision.rigidbody->isKinematic();
}

bool isWheelContact(const engine::ContactPoint& contact) {
    return contact.thisCollider && contact.thisCollider->object().getComponentInParent<vehicle::Wheel>() != nullptr;
}

}  // namespace effects
