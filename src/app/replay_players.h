#pragma once
// Which cars a replay's player slots stand for, found the same way while recording
// and while playing back (the runs being equal, so are the answers): the cars of
// the drive scripts in creation order, else the game controller's player cars.

#include <functional>
#include <vector>

#include "engine/core/scene.h"

namespace vehicle {
class CarController;
}

namespace app {

std::vector<vehicle::CarController*> replayPlayerCars(engine::Scene& scene);

// The state a replay compares: the simulation without what a viewer moves at will
// (cameras and their rigs, the widgets of the screen).
std::uint64_t replayStateHash(const engine::Scene& scene);

// FNV-1a of a scene file's bytes, 0 when it cannot be read.
std::uint64_t sceneContentHash(const std::string& nameOrPath);

}  // namespace app
