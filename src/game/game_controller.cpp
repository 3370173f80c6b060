#include "game/game_controller.h"

#include "engine/platform/platform.h"

namespace game {

bool GameController::IsMobilePlatform() { return engine::platform::isMobilePlatform(); }

}  // namespace game
