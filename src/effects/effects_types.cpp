/*
 * Enters the effects components in the engine's type registry. Registration is by explicit list:
 * this call adds a class only if it has its own line here, so a new component needs both its
 * include and its addComponent.
 */
#include "effects/effects_types.h"

#include "effects/car_sfx.h"
#include "effects/car_vfx.h"
#include "effects/fading_marks.h"
#include "effects/prop_dust.h"
#include "effects/scrape_sparks.h"
#include "effects/scuff_decal.h"
#include "effects/vehicle_sfx.h"
#include "effects/vehicle_vfx.h"
#include "effects/wall_scuffs.h"
#include "engine/core/type_registry.h"

namespace effects {

void registerEffectsTypes() {
    auto& r = engine::typeRegistry();
    r.addComponent<VehicleVFX>();
    r.addComponent<CarVFX>();
    r.addComponent<FadingMarks>();
    r.addComponent<VehicleSFX>();
    r.addComponent<CarSFX>();
    r.addComponent<ScrapeSparks>();
    r.addComponent<WallScuffs>();
    r.addComponent<ScuffDecal>();
    r.addComponent<PropDust>();
}

}  // namespace effects
