#include "damage/breakable/breakable_types.h"

#include "engine/core/type_registry.h"

namespace damage {

void registerBreakableTypes() {}

}  // namespace damage
