/*
 * Asks the scene's physics world for one ray and rewrites the stored fields from its answer.
 */
#include "ai/ray_result.h"

#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"

namespace ai {

void RayResult::Cast(engine::Scene& scene, const glm::vec3& origin, const glm::vec3& direction, float length,
                     engine::LayerMask mask) {
    engine::RaycastHit hit;
    // A length of zero or less counts as a miss without asking the physics world.
    Hit = length > 0 && scene.system<engine::PhysicsWorld>().raycast(origin, direction, hit, length, mask);
    Distance = Hit ? hit.distance : 0.0f;
    Point = Hit ? hit.point : glm::vec3(0.0f);
    Body = engine::Handle<engine::RigidBody>(Hit ? hit.rigidbody : nullptr);
}

}  // namespace ai
