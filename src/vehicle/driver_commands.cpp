/*
 * Holds the single event shared by command givers and listeners, built on first use.
 */
#include "vehicle/driver_commands.h"

namespace vehicle {

engine::Event<VehicleController&, DriverCommand>& driverCommandGiven() {
    static engine::Event<VehicleController&, DriverCommand> event;
    return event;
}

}  // namespace vehicle
