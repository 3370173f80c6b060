/*
 * Keeps one process-wide pointer to the listener in charge, which alone sends its position, axes
 * and velocity after each frame.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_service.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace engine {

namespace {
AudioListener*& activeListener() {
    static AudioListener* active = nullptr;
    return active;
}
}  // namespace

AudioListener* AudioListener::active() { return activeListener(); }

void AudioListener::onEnable() {
    if (!activeListener()) activeListener() = this;
}

void AudioListener::onAfterFrame() {
    if (!activeListener()) activeListener() = this;
    if (activeListener() != this) return;
    const auto& t = transform();
    const glm::vec3 p = t.position();
    const float dt = Time::deltaTime();
    // Zero on the first frame after switching on, when no earlier position counts; later, 0.5 m in
    // 0.02 s gives 25 m/s.
    const glm::vec3 velocity = hasPosition_ && dt > 0.0f ? (p - lastPosition_) / dt : glm::vec3(0.0f);
    lastPosition_ = p;
    hasPosition_ = true;
    audio::setListener(p, t.forward(), t.up(), velocity);
}

void AudioListener::onDisable() {
    if (activeListener() == this) activeListener() = nullptr;
    hasPosition_ = false;
}

// Repeating onDisable does no harm and leaves no pointer to a destroyed listener.
void AudioListener::onDestroy() { onDisable(); }

}  // namespace engine
