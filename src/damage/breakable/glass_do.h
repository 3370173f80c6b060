#pragma once
// A damageable pane of glass (windows, lamp covers). When it dies its glass
// material is swapped for a broken one (or the pane disappears when it has
// none), the shard particles are shown and played, and a one-shot sound event
// plays where it broke. Lamps derive from it.

#include <string>
#include <vector>

#include "damage/damageable_object.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"

namespace damage {

class GlassDO : public DamageableObject {
    SANDBOX_COMPONENT(GlassDO)
public:
    engine::MaterialPtr BrokenGlassMaterial;                 // replaces the glass on death; empty: the pane disappears
    engine::Handle<engine::ParticleSystem> ShardsParticles;  // shard burst, its object hidden until death
    int GlassMaterialIndex = 0;                              // slot of the glass among the renderer's materials
    std::string SoundEvent;                                  // audio event played once on death; may be empty

    // The renderer on the part's own object (null without one).
    engine::Renderer* Renderer() const { return _Renderer.get(); }
    // The renderer's own material instances, taken at initialisation.
    const std::vector<engine::MaterialPtr>& Materials() const { return _Materials; }
    // The intact glass (the glass slot at initialisation); empty when the slot does not exist.
    const engine::MaterialPtr& DefaultGlassMaterial() const { return _DefaultGlassMaterial; }

    void InitDamageObject() override;
    void DoDeath() override;
    void reflect(engine::Fields& f) override;

protected:
    // Whether GlassMaterialIndex names one of the renderer's materials.
    bool HasGlassSlot() const;
    // Puts the material into the glass slot and assigns the list to the renderer.
    void SetGlassMaterial(const engine::MaterialPtr& material);

    engine::Handle<engine::Renderer> _Renderer;
    std::vector<engine::MaterialPtr> _Materials;
    engine::MaterialPtr _DefaultGlassMaterial;
};

}  // namespace damage
