#include "app/session.h"

#include <memory>

#include "app/drive_script.h"
#include "app/player_car.h"
#include "app/scripted_driver.h"
#include "engine/core/log.h"
#include "game/game_controller.h"
#include "vehicle/car_controller.h"

namespace app {

void applySessionOptions(engine::Runtime&, const Options& options) {
    if (!options.split) return;
    game::GameController* controller = game::GameController::Instance();
    if (!controller) {
        engine::log::warning("--split: the scene has no game controller, so there is no second player");
        return;
    }
    controller->SplitScreen = true;  // read when the controller starts, before the first frame
}

bool applyDriveOptions(engine::Runtime& runtime, const Options& options, std::string& error) {
    if (options.car.empty() && options.drive.empty()) return true;
    vehicle::CarController* car = preparePlayerCar(runtime.scene(), options.car, error);
    if (!car) return false;
    if (options.drive.empty()) return true;
    auto script = loadDriveScript(options.drive, error);
    if (!script) return false;
    for (const auto& e : script->events)
        if (e.car != 0) {
            engine::log::warning("The drive script names car 1, but this run has only player 1's car");
            break;
        }
    auto* driver = car->object().addComponent<ScriptedDriver>();
    driver->drive(std::make_shared<const DriveScript>(std::move(*script)), 0);
    return true;
}

}  // namespace app
