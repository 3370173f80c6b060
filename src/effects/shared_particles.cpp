/*
 * Finds the one particle system that emitters share for a template, cloning a template from
 * outside this scene on first use and remembering the clone by the template's address.
 */
#include "effects/shared_particles.h"

#include "engine/core/scene_object.h"

namespace effects {

engine::ParticleSystem* SharedParticles::forTemplate(engine::SceneObject& source) {
    if (&source.scene() == scene_) return source.getComponent<engine::ParticleSystem>();
    auto it = copies_.find(&source);
    // A copy destroyed with its objects (or never made) is made again.
    if (it != copies_.end() && it->second) return it->second.get();
    // Checked before cloning, so a template without a system leaves no stray copy.
    if (!source.getComponent<engine::ParticleSystem>()) return nullptr;
    engine::SceneObject* copy = scene_->clone(source);
    if (!copy) return nullptr;
    copy->setName("Shared " + source.name());
    auto* ps = copy->getComponent<engine::ParticleSystem>();
    copies_[&source] = engine::Handle<engine::ParticleSystem>(ps);
    return ps;
}

}  // namespace effects
