#pragma once
// A puff of dust from a loose prop (a cone, a barrel) when something hits it
// hard enough and again when it is knocked over, so a row of cones taken out
// at speed leaves a cloud behind. All props emit into one shared dust system
// per scene (SharedParticles). Sits on the prop's own object, beside its body.

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/random.h"
#include "engine/physics/collision.h"

namespace effects {

class PropDust : public engine::Component {
    SANDBOX_COMPONENT(PropDust)
public:
    engine::Handle<engine::SceneObject> Dust;  // particle template (shared by the scene's props)
    float MinImpactSpeed = 2.0f;       // m/s of the hit that raises dust
    int PuffsPerImpactSpeed = 1;       // particles per m/s of the hit
    int MaxPuffs = 14;                 // particles of one puff at most
    int KnockOverPuffs = 8;            // particles when it falls over
    float KnockOverAngle = 55.0f;      // degrees off upright that count as knocked over
    float MinTimeBetweenPuffs = 0.2f;  // seconds of game time

    long PuffsRaised() const { return puffs_; }
    bool KnockedOver() const { return knockedOver_; }

    // Raises `count` dust particles at `at` (within the time limit); how many.
    int Puff(const glm::vec3& at, int count);

    void onFixedStep() override;
    void onCollisionEnter(const engine::Collision& collision) override;
    void reflect(engine::Fields& f) override;

private:
    engine::Random random_{0xD057u};  // its own: dust never shifts what other code draws
    float lastPuff_ = -1e9f;
    bool knockedOver_ = false;
    long puffs_ = 0;
};

}  // namespace effects
