/*
 * Binds the rig's root first and the listed parts only once that has succeeded, so a failed root
 * initialises none of them.
 */
#include "game/player_controller.h"

#include "engine/core/scene.h"

namespace game {

void PlayerController::reflect(engine::Fields& f) {
    InitializePlayer::reflect(f);
    f("InitializeObjects", InitializeObjects);
}

bool PlayerController::Initialize(vehicle::VehicleController* vehicle) {
    if (!InitializePlayer::Initialize(vehicle)) {
        scene().destroy(object());
        return false;
    }
    // Empty entries are skipped, and so is the root itself, which would otherwise call itself
    // without end. A part's failure does not change the result.
    for (const auto& entry : InitializeObjects)
        if (InitializePlayer* child = entry.get(); child && child != this) child->Initialize(vehicle);
    return true;
}

}  // namespace game
