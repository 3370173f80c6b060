#pragma once
// A loose scene prop (a cone, a crate) that hangs still until something hits
// it: then it falls under gravity, knocks once with a random clip from the
// "HitClips" resource folder and is removed 5 seconds after that first hit.

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_clip_player.h"
#include "engine/core/component.h"
#include "engine/core/layer_mask.h"
#include "engine/core/reflection.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

namespace damage {

class ActivateOnCollision : public engine::Component {
    SANDBOX_COMPONENT(ActivateOnCollision)
public:
    // Seconds of game time from the first hit to the removal.
    static constexpr float kRemoveDelay = 5.0f;

    engine::LayerMask ignoreLayers;                  // kept for the scene data; nothing reads it
    engine::Handle<engine::RigidBody> rBody;         // the prop's body; the object's own (added if missing) when empty
    engine::Handle<engine::Collider> triggerCol;     // kept for the scene data; nothing reads it
    float triggerRadius = 1;                         // kept for the scene data; nothing reads it
    std::vector<engine::AudioClipPtr> hitClips;      // loaded at creation
    engine::Handle<engine::AudioClipPlayer> aSource; // added at creation when there are clips
    engine::Handle<engine::SceneObject> holder;      // removed instead of the prop's own object when set
    bool active = false;                             // hit once already

    void onCreate() override;
    void onCollisionEnter(const engine::Collision& collision) override;
    void reflect(engine::Fields& f) override;

private:
    engine::Routine RemoveLater();
};

}  // namespace damage
