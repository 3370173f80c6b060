/*
 * Holds a prop's rigid body asleep and without gravity, then on the first contact turns gravity
 * on, plays one random clip and starts the routine that destroys the prop. The active flag makes
 * this happen once; it is also reflected, so a prop whose data sets it never reacts.
 */
#include "damage/breakable/activate_on_collision.h"

#include "engine/core/random.h"
#include "engine/core/scene.h"

namespace damage {

void ActivateOnCollision::reflect(engine::Fields& f) {
    f("ignoreLayers", ignoreLayers);
    f("rBody", rBody);
    f("triggerCol", triggerCol);
    f("triggerRadius", triggerRadius);
    f("aSource", aSource);
    f("holder", holder);
    f("active", active);
}

void ActivateOnCollision::onCreate() {
    hitClips = engine::audioClipsInFolder("HitClips");
    // A clone arrives with the original's player already copied: keep that one.
    if (!hitClips.empty() && !aSource)
        aSource = engine::Handle<engine::AudioClipPlayer>(object().addComponent<engine::AudioClipPlayer>());
    if (!rBody) {
        auto* body = object().getComponent<engine::RigidBody>();
        if (!body) body = object().addComponent<engine::RigidBody>();
        rBody = engine::Handle<engine::RigidBody>(body);
    }
    rBody->setUseGravity(false);
    rBody->setKinematic(false);
    // The body stays dynamic, so only the missing gravity and the sleep hold it in place.
    rBody->sleep();
}

void ActivateOnCollision::onCollisionEnter(const engine::Collision&) {
    if (active) return;
    active = true;
    if (rBody) {
        rBody->setKinematic(false);
        rBody->setUseGravity(true);
    }
    if (!hitClips.empty() && aSource) {
        // This relies on range leaving out its upper bound: with 3 clips, pick must be 0, 1 or 2.
        const int pick = engine::globalRandom().range(0, static_cast<int>(hitClips.size()));
        aSource->PlayOneShot(hitClips[static_cast<std::size_t>(pick)]);
    }
    startRoutine(RemoveLater());
}

engine::Routine ActivateOnCollision::RemoveLater() {
    co_await engine::waitSeconds(kRemoveDelay);
    // Tested after the wait, so the holder as it stands at removal time decides what is destroyed.
    if (holder) scene().destroy(*holder);
    else scene().destroy(object());
}

}  // namespace damage
