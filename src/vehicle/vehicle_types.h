#pragma once
namespace vehicle {
// Registers the vehicle components and assets for data files.
void registerVehicleTypes();
}
