/*
 * Keeps the pitch last asked for on a mixer bus and forwards it to the engine's audio, and lets
 * one listener at a time feed position, orientation and velocity to the mix. The listener slot is
 * shared: its holder keeps it until it is disabled or destroyed, and the next listener to be
 * enabled or to run its after-frame step claims it. Screen sleep goes straight to the platform.
 */
#include "game/audio_stand_ins.h"

#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/window_settings.h"

namespace game {

std::map<std::string, float>& AudioBusPitch::pitches() {
    static std::map<std::string, float> p;
    return p;
}

void AudioBusPitch::Set(const std::string& busPath, float pitch) {
    pitches()[busPath] = pitch;
    engine::audio::setBusPitch(busPath, pitch);
    engine::log::info(engine::str("[Audio] pitch of ", busPath, " = ", pitch));
}

float AudioBusPitch::Get(const std::string& busPath) {
    auto it = pitches().find(busPath);
    return it == pitches().end() ? 1.0f : it->second;
}

void AudioBusPitch::Reset() {
    pitches().clear();
    engine::audio::resetBuses();
}

namespace {
AudioListener*& activeListener() {
    static AudioListener* active = nullptr;
    return active;
}
}  // namespace

AudioListener* AudioListener::Active() { return activeListener(); }

// The first listener switched on is the ear: player 1's, which the game
// controller sets up before player 2's.
void AudioListener::onEnable() {
    if (!activeListener()) activeListener() = this;
}

void AudioListener::onAfterFrame() {
    if (!activeListener()) activeListener() = this;
    if (activeListener() != this) return;
    const auto& t = transform();
    const glm::vec3 p = t.position();
    const float dt = engine::Time::deltaTime();
    // Movement of 0.5 units in 0.02 s gives 25 units per second. The first frame after enabling
    // has no earlier position to compare with, so it reports zero, as does a zero time step.
    const glm::vec3 velocity = _HasPosition && dt > 0.0f ? (p - _LastPosition) / dt : glm::vec3(0.0f);
    _LastPosition = p;
    _HasPosition = true;
    engine::audio::setListener(p, t.forward(), t.up(), velocity);
}

void AudioListener::onDisable() {
    if (activeListener() == this) activeListener() = nullptr;
    _HasPosition = false;
}

void AudioListener::onDestroy() { onDisable(); }

void ScreenSleep::SetNeverSleep(bool never) { engine::platform::setKeepScreenOn(never); }
bool ScreenSleep::NeverSleep() { return engine::platform::keepScreenOn(); }

}  // namespace game
