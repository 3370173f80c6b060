#pragma once
// One lamp of a car: breakable glass that can also be lit. A hard lamp swaps
// its glass material for the lit one; a soft lamp always shows the lit
// material and fades its emission (white x Intensity when lit, black when
// dark) through a per-renderer property block. The light source and the
// animation parameter "LightIsOn" follow the lamp; a broken lamp can only be
// switched off and sets "IsBroken".

#include "damage/breakable/car_light_types.h"
#include "damage/breakable/glass_do.h"
#include "engine/core/routine.h"
#include "engine/render/animation_controller.h"
#include "engine/render/light.h"

namespace damage {

class LightObject : public GlassDO {
    SANDBOX_COMPONENT(LightObject)
public:
    damage::CarLightType CarLightType = damage::CarLightType::Main;  // the group the lamp belongs to
    engine::Handle<engine::Light> LightGO;  // its object is shown while lit; may be empty
    engine::MaterialPtr OnLightMaterial;    // glass material of the lit lamp
    bool IsSoftSwitch = false;              // fade the emission instead of swapping materials
    float OnSwitchSpeed = 10;               // 1/s: a fade-in lasts 1 / rate seconds; <= 0 switches at once
    float OffSwitchSpeed = 2;               // 1/s: the same for fading out
    float Intensity = 2;                    // emission of the lit lamp = white x Intensity
    bool EnableOnStart = false;             // lit at start

    bool LightIsOn() const { return _LightIsOn; }

    // Requests a state; a dead lamp only goes dark. forceSwitch makes a soft
    // lamp jump to the end of its fade at once.
    void Switch(bool value, bool forceSwitch);
    // Toggles at once.
    void Switch() { Switch(!_LightIsOn, true); }

    // Makes the lamp ready to fade (only for soft lamps); the car's lighting
    // calls it at start, before the lamps apply their start state.
    void TryInitSoftSwitch();
    // Shows the lit or the intact glass material according to LightIsOn.
    void HardSwitch();
    // The fade towards `value`; always starts from the full opposite colour.
    engine::Routine SoftSwitch(bool value, bool forceSwitch);

    const engine::MaterialPropertyBlock& MaterialBlock() const { return _MaterialBlock; }
    // Set once soft switching is ready; empty before.
    const engine::MaterialPtr& MaterialForSoftSwitch() const { return _MaterialForSoftSwitch; }
    engine::AnimationController* LightsAnimator() const { return _LightsAnimator.get(); }
    int EmissionColorPropertyID() const { return _EmissionColorPropertyID; }
    int AnimatorLightIsOnID() const { return _AnimatorLightIsOnID; }
    // The running fade, 0 when none.
    engine::RoutineId SoftSwitchCoroutine() const { return _SoftSwitchCoroutine; }

    void InitDamageObject() override;
    void DoDeath() override;
    void onStart() override;
    void reflect(engine::Fields& f) override;

private:
    void SetEmission(const engine::Color& color);

    engine::MaterialPropertyBlock _MaterialBlock;
    engine::MaterialPtr _MaterialForSoftSwitch;
    engine::Handle<engine::AnimationController> _LightsAnimator;
    int _EmissionColorPropertyID = 0;
    int _AnimatorLightIsOnID = 0;
    engine::RoutineId _SoftSwitchCoroutine = 0;
    bool _LightIsOn = false;
};

}  // namespace damage
