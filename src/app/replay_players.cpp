/*
 * Answers what a recording and its playback must answer alike: which cars fill the player slots,
 * what the simulation's state hashes to, and what a scene file's bytes hash to. A slot is the
 * index in the returned list, so both runs agree only while they meet the cars in the same order.
 */
#include "app/replay_players.h"

#include <fstream>
#include <iterator>

#include "app/scripted_driver.h"
#include "camera/camera_controller.h"
#include "engine/core/resources.h"
#include "engine/render/camera.h"
#include "engine/simulation_hash.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/game_controller.h"
#include "vehicle/car_control.h"
#include "vehicle/car_controller.h"

namespace app {

std::vector<vehicle::CarController*> replayPlayerCars(engine::Scene& scene) {
    std::vector<vehicle::CarController*> cars;
    for (ScriptedDriver* driver : scene.findComponents<ScriptedDriver>())
        if (auto* car = driver->object().getComponent<vehicle::CarController>()) cars.push_back(car);
    // One scripted car is enough to leave the controller's cars out, so the two kinds never share
    // a slot numbering.
    if (!cars.empty()) return cars;
    // A player's car that a race or drift driver steers is the driver's: it drives
    // the same again from the same state, and takes no recorded controls.
    auto players = [](vehicle::CarController* car) {
        const vehicle::ICarControl* driver = car ? car->CarControl() : nullptr;
        return car && !(driver && driver->IsPositioningDriver());
    };
    // If the first car is gone or has a positioning driver, the second moves up to slot 0.
    if (game::GameController* controller = game::GameController::Instance()) {
        if (auto* first = controller->PlayerCar1.get(); players(first)) cars.push_back(first);
        if (auto* second = controller->PlayerCar2.get(); players(second) && controller->SplitScreen) cars.push_back(second);
    }
    return cars;
}

std::uint64_t replayStateHash(const engine::Scene& scene) {
    return engine::simulationStateHash(scene, [](const engine::SceneObject& o) {
        // Goes up through the parents, so an object below a camera rig or canvas is left out with
        // it.
        for (const engine::SceneObject* at = &o; at; at = at->parent())
            if (at->getComponent<engine::Camera>() || at->getComponent<camera::CameraController>() ||
                at->getComponent<engine::Canvas>() || at->getComponent<engine::RectTransform>())
                return true;
        return false;
    });
}

std::uint64_t sceneContentHash(const std::string& nameOrPath) {
    const bool path = nameOrPath.find('/') != std::string::npos || nameOrPath.ends_with(".json");
    const auto file = path ? std::filesystem::path(nameOrPath) : engine::resources().scenePath(nameOrPath);
    std::ifstream in(file, std::ios::binary);
    if (!in) return 0;
    std::uint64_t h = 1469598103934665603ull;
    // Bytes are taken as unsigned, otherwise one above 127 would spread its sign into the upper
    // bits. An empty file gives the start value, not 0.
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
        h ^= static_cast<unsigned char>(*it);
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace app
