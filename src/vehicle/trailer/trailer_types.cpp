#include "vehicle/trailer/trailer_types.h"

#include "engine/core/type_registry.h"

namespace vehicle {

void registerTrailerTypes() {}

}  // namespace vehicle
