/*
 * Adds the traffic manager and the car driver to the engine's type registry, both through one
 * function.
 */
#include "game/traffic/traffic_types.h"

#include "engine/core/type_registry.h"
#include "game/traffic/traffic_car_control.h"
#include "game/traffic/traffic_manager.h"

namespace traffic {

void registerTrafficTypes() {
    engine::typeRegistry().addComponent<TrafficManager>();
    engine::typeRegistry().addComponent<TrafficCarControl>();
}

}  // namespace traffic
