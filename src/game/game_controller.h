#pragma once
// The scene singleton that makes a scene a driving scene. Wheels and the
// deformation test for its registration when they are created and switch
// themselves off without it; everything else it does comes with the game flow.

#include "foundation/singleton.h"

namespace game {

class GameController : public foundation::Singleton<GameController> {
    SANDBOX_COMPONENT(GameController)
public:
    // Asks the platform every time: phones and tablets.
    static bool IsMobilePlatform();
};

}  // namespace game
