#pragma once
// The state hash that determinism checks compare after every fixed step: the
// scene's own hash (every object's name, activity and world pose, every
// component's fields) plus the motion that no field holds: each rigid body's
// velocities and sleep, each wheel's spin, suspension and contact.

#include <cstdint>

#include "engine/core/scene.h"

namespace engine {

std::uint64_t simulationStateHash(const Scene& scene);
// Without the objects that `leaveOut` picks (see Scene::stateHash).
std::uint64_t simulationStateHash(const Scene& scene, const std::function<bool(const SceneObject&)>& leaveOut);

}  // namespace engine
