#include "vehicle/vehicle_types.h"

#include "engine/core/type_registry.h"
#include "vehicle/ground_detection.h"
#include "vehicle/models/car_model.h"

namespace vehicle {

void registerVehicleTypes() {
    auto& r = engine::typeRegistry();
    r.addAsset<GroundConfig>();
    r.addComponent<ObjectGroundEntity>();
    r.addComponent<TerrainGroundEntity>();
    r.addComponent<GroundDetection>();
    registerCarModelGenerators();
}

}  // namespace vehicle
