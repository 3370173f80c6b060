#pragma once
// The stored outcome of one AI ray: whether it hit and what. Each new cast
// replaces it, so a miss clears the last hit.

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/core/layer_mask.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigid_body.h"

namespace engine {
class Scene;
}

namespace ai {

struct RayResult {
    bool Hit = false;
    float Distance = 0;
    glm::vec3 Point{0.0f};
    engine::Handle<engine::RigidBody> Body;  // none for a static obstacle

    // Casts in the scene's physics world and stores the outcome.
    void Cast(engine::Scene& scene, const glm::vec3& origin, const glm::vec3& direction, float length,
              engine::LayerMask mask);
};

}  // namespace ai
