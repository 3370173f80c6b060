#pragma once
// Stand-ins for the event-based audio and the screen-sleep setting until the
// engine provides them: they remember what the game asked for, so that tests
// can see it, and the real services can replace them behind
// the same calls.

#include <map>
#include <string>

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

// The audio listener the game controller puts on the car a player drives.
class AudioListener : public engine::Component {
    SANDBOX_COMPONENT(AudioListener)
};

// Whether the screen may sleep while a driving scene runs (the window applies it).
struct ScreenSleep {
    static void SetNeverSleep(bool never);
    static bool NeverSleep();
};

}  // namespace game
