#pragma once
// Plays clips once from its object's position (a prop's knock, a door's slam).
// A player that is switched off, or on an inactive object, plays nothing.

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {

class AudioClipPlayer : public Component {
    SANDBOX_COMPONENT(AudioClipPlayer)
public:
    float volume = 1.0f;  // 0..1

    // Plays the clip once at the object's current world position; a null clip plays nothing.
    void PlayOneShot(const AudioClipPtr& clip);

    void reflect(Fields& f) override { f("volume", volume); }
};

}  // namespace engine
