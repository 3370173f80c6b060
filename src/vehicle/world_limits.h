#pragma once
// The scene's kill height: a vehicle below it has left the world (through a hole
// or over an edge) and is put back where it last stood on the ground.
//
// It is scene data, one object per scene, because only the scene knows how low
// its ground goes. A scene without one gets DefaultKillHeight: the scenes are
// built around y = 0 with nothing a car can reach below -1.1 m, so 30 m lower is
// out of reach of any drive, tumble or landing, and still close enough that a
// lost car is back after about 2.5 s of free fall rather than after an endless one.

#include "engine/core/reflection.h"
#include "foundation/singleton.h"

namespace vehicle {

class WorldLimits : public foundation::Singleton<WorldLimits> {
    SANDBOX_COMPONENT(WorldLimits)
public:
    static constexpr float DefaultKillHeight = -30.0f;

    float KillHeight = DefaultKillHeight;  // world y, metres

    // The registered scene's kill height, or the default without one.
    static float CurrentKillHeight();

    void reflect(engine::Fields& f) override {
        Singleton<WorldLimits>::reflect(f);
        f("KillHeight", KillHeight);
    }
};

}  // namespace vehicle
