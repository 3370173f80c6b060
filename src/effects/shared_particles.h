#pragma once
// Particle systems that many vehicles emit into (the tyre smoke, dust and
// grass of each kind of ground). A ground configuration names a particle
// template; the first vehicle that needs it in a scene gets a live copy made,
// and every vehicle after it emits into that same copy.

#include <unordered_map>

#include "engine/core/handle.h"
#include "engine/core/scene.h"
#include "engine/render/particle_system.h"

namespace effects {

class SharedParticles : public engine::SceneSystem {
public:
    explicit SharedParticles(engine::Scene& scene) : scene_(&scene) {}

    // The live system for `source`: `source`'s own system when it is an object
    // of this scene, else the scene's copy of it (made now if there is none).
    // nullptr when `source` has no particle system.
    engine::ParticleSystem* forTemplate(engine::SceneObject& source);

private:
    engine::Scene* scene_;
    std::unordered_map<const engine::SceneObject*, engine::Handle<engine::ParticleSystem>> copies_;
};

}  // namespace effects
