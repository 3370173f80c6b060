#pragma once
// A vehicle that a car can hitch and tow. The car finds it on the rigid body of
// a hitch trigger and only ever talks to it through this interface, so the
// trailer itself (with its lamps) can live in a library above the vehicles.

#include "vehicle/vehicle_controller.h"

namespace vehicle {

class CarController;

class TowableVehicle : public VehicleController {
public:
    // Hitches to `car`, or unhitches when `car` is null.
    virtual void ConnectVehicle(CarController* car) = 0;
};

}  // namespace vehicle
