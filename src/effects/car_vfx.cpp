/*
 * Drives a car's particle effects in two ways. onFrame reads engine load and boost and emits
 * single particles, while the smoke stages and backfire puffs react to subscriptions made in
 * onCreate. Both depend on _Car, which onCreate derives from _Vehicle after VehicleVFX::onCreate
 * has run.
 */
#include "effects/car_vfx.h"

#include "damage/damageable_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace effects {

namespace {

void show(const engine::Handle<engine::ParticleSystem>& stage, bool visible) {
    if (stage) stage->object().setActive(visible);
}

void emitOneEach(const std::vector<engine::Handle<engine::ParticleSystem>>& systems) {
    for (const auto& ps : systems)
        if (ps) ps->Emit(1);
}

}  // namespace

void CarVFX::reflect(engine::Fields& f) {
    VehicleVFX::reflect(f);
    f("ExhaustParticles", ExhaustParticles);
    f("BackFireParticles", BackFireParticles);
    f("BoostParticles", BoostParticles);
    f("EngineHealth75Particles", EngineHealth75Particles);
    f("EngineHealth50Particles", EngineHealth50Particles);
    f("EngineHealth25Particles", EngineHealth25Particles);
}

void CarVFX::onCreate() {
    VehicleVFX::onCreate();
    _Car = engine::Handle<vehicle::CarController>(dynamic_cast<vehicle::CarController*>(_Vehicle.get()));
    if (!_Car) {
        engine::log::error(engine::str("[", object().name(), "] VehicleVFX without VehicleController in parent"));
        setEnabled(false);
        return;
    }
    // The stages start hidden and wait for the first health change, since only
    // OnChangeHealthEngine turns them on.
    show(EngineHealth75Particles, false);
    show(EngineHealth50Particles, false);
    show(EngineHealth25Particles, false);
    if (damage::DamageableObject* engineBlock = _Car->EngineDamageableObject.get())
        engineHealthSubscription_ = engineBlock->OnChangeHealthAction.subscribe([this](float change) { OnChangeHealthEngine(change); });
    backFireSubscription_ = _Car->BackFireAction.subscribe([this] { OnBackFire(); });
}

void CarVFX::onFrame() {
    VehicleVFX::onFrame();
    if (!_Car) return;
    if (!ExhaustParticles.empty() && _Car->EngineLoad() >= 0.1f) emitOneEach(ExhaustParticles);
    if (_Car->InBoost() && _Car->CurrentAcceleration() > 0.0f) emitOneEach(BoostParticles);
}

// The amount of change is ignored and the health read afresh, so a repair hides stages again just
// as damage reveals them.
void CarVFX::OnChangeHealthEngine(float /*changeValue*/) {
    const damage::DamageableObject* engineBlock = _Car ? _Car->EngineDamageableObject.get() : nullptr;
    if (!engineBlock) return;
    const float hp = engineBlock->HealthPercent();
    // The last two stages overlap: at 0.6 only the first shows, at 0.4 only the second, at 0.2 the
    // second and third together.
    show(EngineHealth75Particles, hp > 0.5f && hp <= 0.75f);
    show(EngineHealth50Particles, hp <= 0.5f);
    show(EngineHealth25Particles, hp <= 0.25f);
}

void CarVFX::OnBackFire() { emitOneEach(BackFireParticles); }

}  // namespace effects
