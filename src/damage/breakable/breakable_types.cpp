/*
 * Registers the six component types of the breakable parts with the engine's shared type registry,
 * from the vehicle's damage controller to the prop that wakes on collision, through one registry
 * reference fetched once.
 */
#include "damage/breakable/breakable_types.h"

#include "damage/breakable/activate_on_collision.h"
#include "damage/breakable/car_lighting.h"
#include "damage/breakable/detachable_object.h"
#include "damage/breakable/glass_do.h"
#include "damage/breakable/light_object.h"
#include "damage/breakable/vehicle_damage_controller.h"
#include "engine/core/type_registry.h"

namespace damage {

void registerBreakableTypes() {
    auto& r = engine::typeRegistry();
    r.addComponent<VehicleDamageController>();
    r.addComponent<DetachableObject>();
    r.addComponent<GlassDO>();
    r.addComponent<LightObject>();
    r.addComponent<CarLighting>();
    r.addComponent<ActivateOnCollision>();
}

}  // namespace damage
