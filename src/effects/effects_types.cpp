#include "effects/effects_types.h"

#include "engine/core/type_registry.h"

namespace effects {

void registerEffectsTypes() {}

}  // namespace effects
