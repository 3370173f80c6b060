/*
 * Forwards the mobile check to the platform layer, which keeps the platform header out of the
 * class's own header.
 */
#include "foundation/game_controller_base.h"

#include "engine/platform/platform.h"

namespace foundation {

bool GameControllerBase::IsMobilePlatform() { return engine::platform::isMobilePlatform(); }

}  // namespace foundation
