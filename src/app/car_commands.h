#pragma once
// Carries out a driver's command on its vehicle the way the player's own keys do.

#include <optional>

#include "app/drive_script.h"
#include "vehicle/driver_commands.h"

namespace vehicle {
class VehicleController;
}

namespace app {

// Commands a vehicle cannot take (a gear change on a vehicle that is not a car,
// lights on a car without them) are logged and skipped.
void carryOutCommand(vehicle::VehicleController& vehicle, vehicle::DriverCommand command);

vehicle::DriverCommand toDriverCommand(DriveCommand command);
const char* driverCommandName(vehicle::DriverCommand command);

}  // namespace app
