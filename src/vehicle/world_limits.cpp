/*
 * Looks the instance up on each call, so a changed KillHeight counts at once.
 */
#include "vehicle/world_limits.h"

namespace vehicle {

float WorldLimits::CurrentKillHeight() {
    const WorldLimits* limits = Instance();
    return limits ? limits->KillHeight : DefaultKillHeight;
}

}  // namespace vehicle
