#pragma once
// Finds or spawns player 1's car for headless runs, until the game controller
// chooses cars itself.

#include <string>

#include "engine/core/scene.h"

namespace vehicle {
class CarController;
}

namespace app {

// With a name: clones the game settings' vehicle of that VehicleName at the
// scene's first start position (tag "Respawn"). Without: the scene's first car,
// else the first vehicle of the settings. Null (with `error`) when none fits.
vehicle::CarController* preparePlayerCar(engine::Scene& scene, const std::string& name, std::string& error);

}  // namespace app
