#include "effects/effects_types.h"

#include "effects/car_sfx.h"
#include "effects/car_vfx.h"
#include "effects/fading_marks.h"
#include "effects/vehicle_sfx.h"
#include "effects/vehicle_vfx.h"
#include "engine/core/type_registry.h"

namespace effects {

void registerEffectsTypes() {
    auto& r = engine::typeRegistry();
    r.addComponent<VehicleVFX>();
    r.addComponent<CarVFX>();
    r.addComponent<FadingMarks>();
    r.addComponent<VehicleSFX>();
    r.addComponent<CarSFX>();
}

}  // namespace effects
