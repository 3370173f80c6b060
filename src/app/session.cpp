/*
 * Applies command-line choices to a loaded scene: split screen is a flag on the game controller,
 * while car and script choices prepare the player cars and attach a ScriptedDriver to each.
 */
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
    // The --cars count holds only outside a race; a race prepares one car here.
    const int count = options.carsGiven && !options.race ? options.cars : 1;
    if (options.car.empty() && options.drive.empty() && count <= 1) return true;
    const auto cars = preparePlayerCars(runtime.scene(), options.car, count, error);
    if (cars.empty()) return false;
    if (options.drive.empty()) return true;
    auto script = loadDriveScript(options.drive, error);
    if (!script) return false;
    // Car indexes start at 0, so with 2 cars an event for car 2 draws the warning. One warning is
    // enough, and the run goes on without a driver for that index.
    for (const auto& e : script->events)
        if (e.car >= count) {
            engine::log::warning(engine::str("The drive script names car ", e.car, ", but this run has ", count,
                                             count == 1 ? " car (see --cars)" : " cars (see --cars)"));
            break;
        }
    // The drivers share one read-only script, each following its own index. The loop relies on
    // `cars` holding `count` entries.
    auto shared = std::make_shared<const DriveScript>(std::move(*script));
    for (int i = 0; i < count; ++i)
        cars[static_cast<std::size_t>(i)]->object().addComponent<ScriptedDriver>()->drive(shared, i);
    return true;
}

}  // namespace app
