#include "game/game_types.h"

#include "engine/core/type_registry.h"
#include "game/audio_stand_ins.h"
#include "game/game_controller.h"
#include "game/player_controller.h"

namespace game {

void registerGameTypes() {
    engine::typeRegistry().addComponent<GameController>();
    engine::typeRegistry().addComponent<PlayerController>();
    engine::typeRegistry().addComponent<AudioListener>();
}

}  // namespace game
