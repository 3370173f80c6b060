#pragma once
// The scene singleton of every driving scene. Its registration (first created
// wins, a duplicate removes itself) lives in GameControllerBase, which wheels and
// the deformation test when they are created.

#include "foundation/game_controller_base.h"

namespace game {

class GameController : public foundation::GameControllerBase {
    SANDBOX_COMPONENT(GameController)
public:
    // The registered controller, or nullptr when the scene has none.
    static GameController* Instance() { return dynamic_cast<GameController*>(GameControllerBase::Instance()); }
};

}  // namespace game
