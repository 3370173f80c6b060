#include "damage/breakable/light_object.h"

#include "engine/core/time.h"
#include "engine/math/math.h"
#include "engine/render/property_id.h"

namespace damage {

void LightObject::reflect(engine::Fields& f) {
    GlassDO::reflect(f);
    f("CarLightType", CarLightType);
    f("LightGO", LightGO);
    f("OnLightMaterial", OnLightMaterial);
    f("IsSoftSwitch", IsSoftSwitch);
    f("OnSwitchSpeed", OnSwitchSpeed);
    f("OffSwitchSpeed", OffSwitchSpeed);
    f("Intensity", Intensity);
    f("EnableOnStart", EnableOnStart);
}

void LightObject::InitDamageObject() {
    if (IsInited()) return;
    GlassDO::InitDamageObject();
    _LightsAnimator = engine::Handle<engine::AnimationController>(object().getComponent<engine::AnimationController>());
    _EmissionColorPropertyID = engine::propertyId("_EmissionColor");
    _AnimatorLightIsOnID = engine::propertyId("LightIsOn");
    _MaterialBlock = engine::MaterialPropertyBlock();
}

void LightObject::onStart() {
    // The opposite state first, so the start state is always applied.
    _LightIsOn = !EnableOnStart;
    Switch(EnableOnStart, true);
}

void LightObject::TryInitSoftSwitch() {
    if (!IsSoftSwitch) return;
    InitDamageObject();
    if (!_Renderer) return;
    _MaterialForSoftSwitch = OnLightMaterial;
    SetGlassMaterial(OnLightMaterial);
}

void LightObject::Switch(bool value, bool forceSwitch) {
    const bool alive = !IsDead();
    const bool on = value && alive;
    if (on == _LightIsOn) return;
    _LightIsOn = on;

    if (_Renderer) {
        if (IsSoftSwitch) {
            stopRoutine(_SoftSwitchCoroutine);
            _SoftSwitchCoroutine = 0;
            if (_MaterialForSoftSwitch) {
                // Routines do not run on an inactive object: such a lamp takes its end colour at once.
                if (created() && object().activeInHierarchy())
                    _SoftSwitchCoroutine = startRoutine(SoftSwitch(_LightIsOn, forceSwitch));
                else
                    SetEmission(_LightIsOn ? engine::Color::white() * Intensity : engine::Color::black());
            }
        } else if (alive) {
            HardSwitch();
        }
    }
    if (LightGO) LightGO->object().setActive(on);
    if (_LightsAnimator && alive) _LightsAnimator->setBool(_AnimatorLightIsOnID, _LightIsOn);
}

void LightObject::HardSwitch() { SetGlassMaterial(_LightIsOn ? OnLightMaterial : _DefaultGlassMaterial); }

engine::Routine LightObject::SoftSwitch(bool value, bool forceSwitch) {
    const engine::Color lit = engine::Color::white() * Intensity;
    const engine::Color dark = engine::Color::black();
    const engine::Color target = value ? lit : dark;
    const engine::Color start = value ? dark : lit;
    const float rate = value ? OnSwitchSpeed : OffSwitchSpeed;
    // A rate of 0 or below (or not a number) would never reach the end: switch at once.
    if (forceSwitch || !(rate > 0)) {
        SetEmission(target);
        _SoftSwitchCoroutine = 0;
        co_return;
    }
    // A step that lands within rounding of the end counts as the end, so a
    // 0.1 s fade at 50 frames a second takes 5 frames, not 6.
    for (float t = 0; t < 1 && !engine::approximately(t, 1.0f);) {
        SetEmission(engine::lerp(start, target, t));
        t += rate * engine::Time::deltaTime();
        co_await engine::waitFrame();
    }
    SetEmission(target);
    _SoftSwitchCoroutine = 0;
}

void LightObject::SetEmission(const engine::Color& color) {
    _MaterialBlock.setColor(_EmissionColorPropertyID, color);
    if (_Renderer) _Renderer->setPropertyBlock(_MaterialBlock);
}

void LightObject::DoDeath() {
    GlassDO::DoDeath();
    if (_LightsAnimator) _LightsAnimator->setBool("IsBroken", true);
    if (LightGO) LightGO->object().setActive(false);
}

}  // namespace damage
