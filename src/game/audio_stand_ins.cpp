#include "game/audio_stand_ins.h"

#include "engine/core/log.h"
#include "engine/platform/window_settings.h"

namespace game {

std::map<std::string, float>& AudioBusPitch::pitches() {
    static std::map<std::string, float> p;
    return p;
}

void AudioBusPitch::Set(const std::string& busPath, float pitch) {
    pitches()[busPath] = pitch;
    engine::log::info(engine::str("[Audio] pitch of ", busPath, " = ", pitch));
}

float AudioBusPitch::Get(const std::string& busPath) {
    auto it = pitches().find(busPath);
    return it == pitches().end() ? 1.0f : it->second;
}

void AudioBusPitch::Reset() { pitches().clear(); }

void ScreenSleep::SetNeverSleep(bool never) { engine::platform::setKeepScreenOn(never); }
bool ScreenSleep::NeverSleep() { return engine::platform::keepScreenOn(); }

}  // namespace game
