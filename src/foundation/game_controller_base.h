#pragma once
// The registration that makes a scene a driving scene. The game controller of
// the game-flow layer derives from it; vehicle parts (wheels, deformation) only
// ask whether one is registered, so they need not depend on the game flow.

#include "foundation/singleton.h"

namespace foundation {

class GameControllerBase : public Singleton<GameControllerBase> {
public:
    // True while the current scene holds a registered game controller.
    static bool IsDrivingScene() { return Instance() != nullptr; }
    // Phones and tablets; asks the platform every time.
    static bool IsMobilePlatform();
};

}  // namespace foundation
