/*
 * Adds the clip player, event emitter and listener components to the type registry, where they
 * cannot be found before this has run.
 */
#include "engine/audio/audio_types.h"

#include "engine/audio/audio_clip_player.h"
#include "engine/audio/audio_event_emitter.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/type_registry.h"

namespace engine {

void registerAudioTypes() {
    typeRegistry().addComponent<AudioClipPlayer>();
    typeRegistry().addComponent<AudioEventEmitter>();
    typeRegistry().addComponent<AudioListener>();
}

}  // namespace engine
