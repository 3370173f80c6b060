#include "engine/simulation_hash.h"

#include "engine/core/state_hasher.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"

namespace engine {

std::uint64_t simulationStateHash(const Scene& scene) { return simulationStateHash(scene, {}); }

std::uint64_t simulationStateHash(const Scene& scene, const std::function<bool(const SceneObject&)>& leaveOut) {
    StateHasher h;
    h.value(scene.stateHash(leaveOut));
    // Inactive ones too, in creation order: a body switched off keeps its motion for later.
    for (const RigidBody* rb : scene.findComponents<RigidBody>(true)) {
        h.text(rb->object().name());
        h.value(rb->velocity());
        h.value(rb->angularVelocity());
        h.value(rb->isSleeping());
    }
    for (const WheelCollider* w : scene.findComponents<WheelCollider>(true)) {
        glm::vec3 position;
        glm::quat rotation;
        w->getWorldPose(position, rotation);  // the spin angle shows in the rotation
        h.text(w->object().name());
        h.value(w->angularVelocity());
        h.value(w->compression());
        h.value(w->isGrounded());
        h.value(position);
        h.value(rotation);
    }
    return h.result();
}

}  // namespace engine
