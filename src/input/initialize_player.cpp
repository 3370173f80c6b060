#include "input/initialize_player.h"

#include "engine/core/log.h"
#include "vehicle/car_controller.h"

namespace input {

void InitializePlayer::reflect(engine::Fields& f) { f("TargetVehicle", TargetVehicle); }

void InitializePlayer::onCreate() {
    if (TargetVehicle) Initialize(TargetVehicle.get());
}

bool InitializePlayer::Initialize(vehicle::VehicleController* vehicle) {
    _Vehicle = engine::Handle<vehicle::VehicleController>(vehicle);
    _Car = engine::Handle<vehicle::CarController>(dynamic_cast<vehicle::CarController*>(vehicle));
    // The handle answers liveness (an object asked to be destroyed stays alive until the frame ends).
    _IsInitialized = _Vehicle.alive();
    if (_IsInitialized) return true;
    _Car.reset();
    engine::log::error("Error initialize player: Car is null");
    return false;
}

}  // namespace input
