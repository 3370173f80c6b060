#include "game/game_types.h"

#include "engine/core/type_registry.h"
#include "game/game_controller.h"

namespace game {

void registerGameTypes() { engine::typeRegistry().addComponent<GameController>(); }

}  // namespace game
