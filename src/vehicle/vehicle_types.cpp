/*
 * Adds the ground, vehicle and wheel types to the type registry, GroundConfig as an asset and the
 * others as components, then registers the car model generators.
 */
#include "vehicle/vehicle_types.h"

#include "engine/core/type_registry.h"
#include "vehicle/car_controller.h"
#include "vehicle/ground_detection.h"
#include "vehicle/props.h"
#include "vehicle/wheel.h"
#include "vehicle/world_limits.h"
#include "vehicle/models/car_model.h"

namespace vehicle {

void registerVehicleTypes() {
    auto& r = engine::typeRegistry();
    r.addAsset<GroundConfig>();
    r.addComponent<ObjectGroundEntity>();
    r.addComponent<TerrainGroundEntity>();
    r.addComponent<GroundDetection>();
    r.addComponent<WorldLimits>();
    r.addComponent<VehicleController>();
    r.addComponent<CarController>();
    r.addComponent<Wheel>();
    r.addComponent<SetCOMRB>();
    r.addComponent<MoveRB>();
    r.addComponent<FakeWheel>();
    // The trailer's component and generators are registered separately, by registerTrailerTypes.
    registerCarModelGenerators();
}

}  // namespace vehicle
