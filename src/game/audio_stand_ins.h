#pragma once
// The game's side of the audio (bus pitch, the listener) and the screen-sleep
// setting: each remembers what the game asked for, so that tests can see it,
// and hands it to the engine's service.

#include <map>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

// Pitch per mixer bus path ("bus:/Game").
class AudioBusPitch {
public:
    static void Set(const std::string& busPath, float pitch);
    // 1 for a bus never set.
    static float Get(const std::string& busPath);
    static void Reset();

private:
    static std::map<std::string, float>& pitches();
};

// The ear the game controller puts on the car a player drives. With two
// players only the first listener enabled is heard through: split screen
// follows player 1, and player 2's car sounds from where it is.
class AudioListener : public engine::Component {
    SANDBOX_COMPONENT(AudioListener)
public:
    void onEnable() override;
    void onAfterFrame() override;
    void onDisable() override;
    void onDestroy() override;
    // The listener the mix is heard from, or null.
    static AudioListener* Active();

private:
    glm::vec3 _LastPosition{0.0f};
    bool _HasPosition = false;
};

// Whether the screen may sleep while a driving scene runs (the window applies it).
struct ScreenSleep {
    static void SetNeverSleep(bool never);
    static bool NeverSleep();
};

}  // namespace game
