/*
 * Registers the trailer's component with the type registry, then the generators that build its
 * meshes.
 */
#include "vehicle/trailer/trailer_types.h"

#include "engine/core/type_registry.h"
#include "vehicle/trailer/trailer_controller.h"
#include "vehicle/trailer/trailer_model.h"

namespace vehicle {

void registerTrailerTypes() {
    engine::typeRegistry().addComponent<TrailerController>();
    registerTrailerModelGenerators();
}

}  // namespace vehicle
