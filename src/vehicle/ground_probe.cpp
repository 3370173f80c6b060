#include "vehicle/ground_probe.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace vehicle {

bool FindStaticGroundBelow(engine::Scene& scene, const glm::vec3& from, engine::RaycastHit* hit) {
    engine::PhysicsWorld& world = scene.system<engine::PhysicsWorld>();
    glm::vec3 origin = from;
    // Each pass looks past one moving body; a pile deeper than this counts as no ground.
    for (int pass = 0; pass < 8; ++pass) {
        engine::RaycastHit h;
        if (!world.raycast(origin, glm::vec3(0, -1, 0), h)) return false;
        if (!h.rigidbody) {
            if (hit) *hit = h;
            return true;
        }
        origin = h.point - glm::vec3(0, 0.01f, 0);
    }
    return false;
}

}  // namespace vehicle
