#include "app/player_car.h"

#include "engine/core/log.h"
#include "foundation/settings.h"
#include "vehicle/car_controller.h"

namespace app {

vehicle::CarController* preparePlayerCar(engine::Scene& scene, const std::string& name, std::string& error) {
    if (name.empty()) {
        if (auto* car = scene.findComponent<vehicle::CarController>()) return car;
    }
    const auto* settings = foundation::B::GameSettings();
    if (!settings) {
        error = "no game settings: cannot spawn a car";
        return nullptr;
    }
    const engine::SceneObject* chosen = nullptr;
    std::string known;
    for (const auto& entry : settings->AvailableVehicles) {
        if (!entry) continue;
        const auto* car = entry->getComponent<vehicle::CarController>();
        if (!car) continue;
        known += (known.empty() ? "" : ", ") + car->VehicleName;
        if (!chosen && (name.empty() || car->VehicleName == name)) chosen = entry.get();
    }
    if (!chosen) {
        error = name.empty() ? "the game settings list no cars" : "no car named \"" + name + "\" (cars: " + known + ")";
        return nullptr;
    }
    glm::vec3 position(0.0f);
    glm::quat rotation(1, 0, 0, 0);
    const auto starts = scene.findAllWithTag("Respawn");
    if (!starts.empty()) {
        position = starts.front()->transform().position();
        rotation = starts.front()->transform().rotation();
    } else {
        engine::log::warning("The scene has no start position (tag \"Respawn\"): the car starts at the origin");
    }
    engine::SceneObject* copy = scene.clone(*chosen, position, rotation);
    return copy ? copy->getComponent<vehicle::CarController>() : nullptr;
}

}  // namespace app
