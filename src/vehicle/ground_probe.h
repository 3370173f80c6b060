#pragma once
// Looks straight down for static ground (anything that does not move: boxes,
// meshes, terrain, walls). Moving bodies on the way, such as other cars, props
// or a vehicle's own loose parts, are looked past.

#include <glm/glm.hpp>

#include "engine/core/scene.h"
#include "engine/physics/raycast_hit.h"

namespace vehicle {

// True when static ground lies somewhere below `from`; `hit` receives it.
bool FindStaticGroundBelow(engine::Scene& scene, const glm::vec3& from, engine::RaycastHit* hit = nullptr);

}  // namespace vehicle
