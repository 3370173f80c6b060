/*
 * Turns hits and falls of a prop into bursts of dust particles. onCollisionEnter sizes a burst
 * from the impact speed and onFixedStep watches the tilt; both go through Puff, which applies the
 * time limit and emits into the system SharedParticles gives for the template. The two callers
 * share lastPuff_, so the puff of a fall also holds back dust from a hit right after it.
 */
#include "effects/prop_dust.h"

#include <algorithm>
#include <cmath>

#include "effects/shared_particles.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/particle_system.h"

namespace effects {

void PropDust::reflect(engine::Fields& f) {
    f("Dust", Dust);
    f("MinImpactSpeed", MinImpactSpeed);
    f("PuffsPerImpactSpeed", PuffsPerImpactSpeed);
    f("MaxPuffs", MaxPuffs);
    f("KnockOverPuffs", KnockOverPuffs);
    f("KnockOverAngle", KnockOverAngle);
    f("MinTimeBetweenPuffs", MinTimeBetweenPuffs);
}

int PropDust::Puff(const glm::vec3& at, int count) {
    engine::SceneObject* source = Dust.get();
    if (!source || count <= 0) return 0;
    const float now = engine::Time::time();
    if (now - lastPuff_ < MinTimeBetweenPuffs) return 0;
    engine::ParticleSystem* dust = scene().system<SharedParticles>().forTemplate(*source);
    if (!dust) return 0;
    // Stamped only once a system was found, so a failed attempt does not start the waiting time.
    lastPuff_ = now;
    for (int i = 0; i < count; ++i) {
        engine::EmitParams p;
        const glm::vec3 spread = random_.insideUnitSphere();
        p.position = at + glm::vec3(spread.x, 0.0f, spread.z) * 0.3f;
        p.velocity = glm::vec3(spread.x * 1.5f, random_.range(0.3f, 1.2f), spread.z * 1.5f);
        dust->Emit(p, 1);
    }
    puffs_ += count;
    return count;
}

void PropDust::onCollisionEnter(const engine::Collision& collision) {
    if (collision.contacts.empty()) return;
    const float speed = glm::length(collision.relativeVelocity);
    // The negated comparison refuses a NaN speed too.
    if (!(speed >= MinImpactSpeed)) return;
    // With the defaults 5.4 m/s gives 5 particles and 20 m/s is cut to 14.
    const int count = std::clamp(static_cast<int>(std::lround(speed)) * std::max(PuffsPerImpactSpeed, 1), 1, std::max(MaxPuffs, 1));
    Puff(collision.contacts.front().point, count);
}

void PropDust::onFixedStep() {
    // Falling over is a change of state: one puff where it lands, none while it lies there.
    const float tilt = glm::degrees(std::acos(std::clamp(transform().up().y, -1.0f, 1.0f)));
    const bool over = tilt > KnockOverAngle;
    if (over && !knockedOver_) {
        lastPuff_ = -1e9f;  // the fall is its own event, however soon after the hit
        Puff(transform().position(), KnockOverPuffs);
    }
    knockedOver_ = over;
}

}  // namespace effects
