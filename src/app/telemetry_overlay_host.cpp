/*
 * Keeps one telemetry overlay per loaded scene and points it at a car on each update.
 */
#include "app/telemetry_overlay_host.h"

#include "app/replay_players.h"
#include "game/game_controller.h"
#include "vehicle/car_controller.h"

namespace app {

void TelemetryOverlayHost::update(engine::Runtime& runtime) {
    engine::Scene& scene = runtime.scene();
    // A changed load count means a new scene, so the overlay is made again, or left empty without
    // a game controller.
    if (runtime.sceneLoads() != sceneLoads_) {
        sceneLoads_ = runtime.sceneLoads();
        overlay_ = engine::Handle<ui::TelemetryOverlay>(game::GameController::Instance() ? ui::TelemetryOverlay::Create(scene) : nullptr);
    }
    ui::TelemetryOverlay* o = overlay_.get();
    if (!o) return;
    const auto players = replayPlayerCars(scene);
    // The first replay player car is preferred; without one, any car found will do.
    vehicle::CarController* car = players.empty() ? scene.findComponent<vehicle::CarController>() : players.front();
    o->Car = engine::Handle<vehicle::CarController>(car);
}

void TelemetryOverlayHost::toggle() {
    if (auto* o = overlay_.get()) o->Toggle();
}

}  // namespace app
