/*
 * Makes the damageable part and its movable variant known to the engine's type registry.
 */
#include "damage/damage_types.h"

#include "damage/damageable_object.h"
#include "engine/core/type_registry.h"

namespace damage {

void registerDamageTypes() {
    auto& r = engine::typeRegistry();
    r.addComponent<DamageableObject>();
    r.addComponent<MoveableDO>();
}

}  // namespace damage
