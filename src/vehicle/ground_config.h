#pragma once
// What a kind of ground does to a tyre: its grip (friction stiffness), its tyre
// sound event and its particles. Each surface is a data asset
// (assets/data/ground_asphalt.json, ...) so every object that is asphalt refers
// to the same configuration, and wheels notice a change of ground by identity.

#include <string>

#include "engine/core/data_asset.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace vehicle {

class GroundConfig : public engine::DataAsset {
    SANDBOX_ASSET(GroundConfig)
public:
    std::string Caption;                                // label for editors; not read at run time
    std::string Event;                                  // tyre sound event path on this ground
    engine::Handle<engine::SceneObject> IdleParticles;  // particle template while the tyre grips
    engine::Handle<engine::SceneObject> SlipParticles;  // particle template while it slips
    bool TemperatureDependent = false;                  // particle intensity scaled by tyre temperature 0..1
    bool SpeedDependent = false;                        // idle particle intensity scaled by speed / 30 m/s
    float WheelStiffness = 0;                           // written to both friction curves of a wheel on it

    void reflect(engine::Fields& f) override {
        f("Caption", Caption);
        f("Event", Event);
        f("IdleParticles", IdleParticles);
        f("SlipParticles", SlipParticles);
        f("TemperatureDependent", TemperatureDependent);
        f("SpeedDependent", SpeedDependent);
        f("WheelStiffness", WheelStiffness);
    }
};

}  // namespace vehicle
