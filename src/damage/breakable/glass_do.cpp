/*
 * Caches a pane's renderer and materials once, then uses them to show the break. InitDamageObject
 * has to run before DoDeath or SetGlassMaterial can change the pane, since both do their material
 * work through _Renderer and _Materials.
 */
#include "damage/breakable/glass_do.h"

#include "engine/audio/audio_service.h"
#include "engine/core/log.h"

namespace damage {

void GlassDO::reflect(engine::Fields& f) {
    DamageableObject::reflect(f);
    f("BrokenGlassMaterial", BrokenGlassMaterial);
    f("ShardsParticles", ShardsParticles);
    f("GlassMaterialIndex", GlassMaterialIndex);
    f("SoundEvent", SoundEvent);
}

void GlassDO::InitDamageObject() {
    // Repeated calls are expected, as a soft lamp also asks for initialisation from
    // TryInitSoftSwitch. Running the body again after a swap would record the swapped material as
    // the intact glass.
    if (IsInited()) return;
    DamageableObject::InitDamageObject();
    if (ShardsParticles) ShardsParticles->object().setActive(false);
    _Renderer = engine::Handle<engine::Renderer>(object().getComponent<engine::Renderer>());
    if (!_Renderer) return;
    _Materials = _Renderer->materials();
    if (HasGlassSlot()) {
        _DefaultGlassMaterial = _Materials[static_cast<std::size_t>(GlassMaterialIndex)];
    } else {
        // Reading the slot would run past the list; the pane then has no glass
        // material to swap and breaks by disappearing.
        engine::log::warning(engine::str("[", object().name(), "] GlassMaterialIndex ", GlassMaterialIndex,
                                         " is outside the renderer's ", _Materials.size(), " materials"));
    }
}

bool GlassDO::HasGlassSlot() const {
    // With two materials, indices 0 and 1 pass while -1 and 2 fail; an empty list fails for any
    // index.
    return GlassMaterialIndex >= 0 && static_cast<std::size_t>(GlassMaterialIndex) < _Materials.size();
}

void GlassDO::SetGlassMaterial(const engine::MaterialPtr& material) {
    if (!_Renderer || !HasGlassSlot()) return;
    // The change is made in the cached list, which is then assigned whole, so the other slots keep
    // their materials.
    _Materials[static_cast<std::size_t>(GlassMaterialIndex)] = material;
    _Renderer->setMaterials(_Materials);
}

void GlassDO::DoDeath() {
    if (_Renderer) {
        if (BrokenGlassMaterial && HasGlassSlot()) SetGlassMaterial(BrokenGlassMaterial);
        else _Renderer->setEnabled(false);
    }
    if (ShardsParticles) {
        ShardsParticles->object().setActive(true);
        ShardsParticles->Play();
    }
    if (!SoundEvent.empty()) engine::audio::PlayOneShot(SoundEvent, transform().position());
}

}  // namespace damage
