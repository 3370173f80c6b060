#pragma once
// A boost zone along a route: a trigger collider whose AI drivers may switch
// their boost on while they are inside it.

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace ai {

class AITrigger : public engine::Component {
    SANDBOX_COMPONENT(AITrigger)
public:
    float BoostProbability = 0;  // chance that a driver entering the zone boosts
    bool Boost() const { return BoostProbability > 0; }

    void reflect(engine::Fields& f) override { f("BoostProbability", BoostProbability); }
};

}  // namespace ai
