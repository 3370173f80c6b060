#include "app/session.h"

#include "engine/core/log.h"
#include "game/game_controller.h"

namespace app {

void applySessionOptions(engine::Runtime&, const Options& options) {
    if (!options.split) return;
    game::GameController* controller = game::GameController::Instance();
    if (!controller) {
        engine::log::warning("--split: the scene has no game controller, so there is no second player");
        return;
    }
    controller->SplitScreen = true;  // read when the controller starts, before the first frame
}

}  // namespace app
