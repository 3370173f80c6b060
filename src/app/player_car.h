#pragma once
// Finds or spawns player 1's car for headless runs, until the game controller
// chooses cars itself.

#include <string>
#include <vector>

#include "engine/core/scene.h"

namespace vehicle {
class CarController;
}

namespace app {

// With a name: clones the game settings' vehicle of that VehicleName at the
// scene's first start position (tag "Respawn"). Without: the scene's first car,
// else the first vehicle of the settings. Null (with `error`) when none fits.
vehicle::CarController* preparePlayerCar(engine::Scene& scene, const std::string& name, std::string& error);

// `count` cars for a run: player 1's car as above, except that a scene with its
// own car keeps it when it is of that name and otherwise gives its place to the
// chosen car; then copies of the same vehicle on the following start positions
// that no car of the scene stands on and, past the scene's last one,
// on new grid places ahead of the first (kGridColumns across, a row every
// kGridRowSpacing metres). Empty (with `error`) when no car fits.
inline constexpr int kGridColumns = 4;
inline constexpr float kGridColumnSpacing = 4.0f;
inline constexpr float kGridRowSpacing = 8.0f;
std::vector<vehicle::CarController*> preparePlayerCars(engine::Scene& scene, const std::string& name, int count,
                                                       std::string& error);

}  // namespace app
