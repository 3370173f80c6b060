/*
 * Passes one-shot clips to the audio service, with the volume clamped to 0..1 at each call.
 */
#include "engine/audio/audio_clip_player.h"

#include "engine/audio/audio_service.h"
#include "engine/math/math.h"

namespace engine {

void AudioClipPlayer::PlayOneShot(const AudioClipPtr& clip) {
    if (!clip || !isActiveAndEnabled()) return;
    audio::PlayClip(*clip, transform().position(), clamp01(volume));
}

}  // namespace engine
