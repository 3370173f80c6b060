#include "app/player_car.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "foundation/settings.h"
#include "game/game_controller.h"
#include "vehicle/car_controller.h"

namespace app {

namespace {

const engine::SceneObject* vehicleNamed(const std::string& name, std::string& error) {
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
    if (!chosen) error = name.empty() ? "the game settings list no cars" : "no car named \"" + name + "\" (cars: " + known + ")";
    return chosen;
}

// Start place `index`: the scene's own while it has them, then rows ahead of the
// first, where the scenes have their run-up or straight (behind the start there
// may be no ground).
void startPlace(const std::vector<engine::SceneObject*>& starts, int index, glm::vec3& position, glm::quat& rotation) {
    if (index < static_cast<int>(starts.size())) {
        position = starts[static_cast<std::size_t>(index)]->transform().position();
        rotation = starts[static_cast<std::size_t>(index)]->transform().rotation();
        return;
    }
    const engine::Transform* first = starts.empty() ? nullptr : &starts.front()->transform();
    const glm::vec3 origin = first ? first->position() : glm::vec3(0.0f);
    rotation = first ? first->rotation() : glm::quat(1, 0, 0, 0);
    const glm::vec3 forward = rotation * glm::vec3(0, 0, 1), right = rotation * glm::vec3(1, 0, 0);
    // Places past the scene's own continue the grid's numbering, one row after another.
    const int extra = index - static_cast<int>(starts.size());
    const int row = 1 + extra / kGridColumns, column = extra % kGridColumns;
    const float across = (static_cast<float>(column) - 0.5f * static_cast<float>(kGridColumns - 1)) * kGridColumnSpacing;
    position = origin + forward * (static_cast<float>(row) * kGridRowSpacing) + right * across;
}

// A place closer than this to a car of the scene is taken: a car put there would
// be built into the other, and the two would burst apart on the first step.
constexpr float kTakenPlaceRadius = 2.0f;

bool placeTaken(const engine::Scene& scene, const glm::vec3& place) {
    for (const vehicle::CarController* car : scene.findComponents<vehicle::CarController>())
        if (glm::distance(car->transform().position(), place) < kTakenPlaceRadius) return true;
    return false;
}

// The scene's own car is where its player starts: the chosen car takes that
// place, and the scene's car leaves before anything steps.
vehicle::CarController* replaceSceneCar(engine::Scene& scene, vehicle::CarController& own, const std::string& name,
                                        std::string& error) {
    const engine::SceneObject* chosen = vehicleNamed(name, error);
    if (!chosen) return nullptr;
    const engine::Transform& place = own.transform();
    engine::SceneObject* copy = scene.clone(*chosen, place.position(), place.rotation());
    own.object().setActive(false);
    scene.destroy(own.object());
    vehicle::CarController* car = copy ? copy->getComponent<vehicle::CarController>() : nullptr;
    if (!car) {
        error = "could not place the car \"" + name + "\"";
        return nullptr;
    }
    // The game controller gives player 1 the first car of its list, which a
    // scene may fill in its data; otherwise it lists the scene's cars when it starts.
    if (auto* controller = game::GameController::Instance()) {
        auto& list = controller->AllCars;
        auto at = std::find_if(list.begin(), list.end(), [&own](const auto& c) { return c.get() == &own; });
        if (at != list.end()) *at = car;
        else list.insert(list.begin(), engine::Handle<vehicle::CarController>(car));
    }
    return car;
}

}  // namespace

vehicle::CarController* preparePlayerCar(engine::Scene& scene, const std::string& name, std::string& error) {
    if (name.empty()) {
        if (auto* car = scene.findComponent<vehicle::CarController>()) return car;
    }
    const engine::SceneObject* chosen = vehicleNamed(name, error);
    if (!chosen) return nullptr;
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

std::vector<vehicle::CarController*> preparePlayerCars(engine::Scene& scene, const std::string& name, int count,
                                                       std::string& error) {
    std::vector<vehicle::CarController*> cars;
    vehicle::CarController* own = scene.findComponent<vehicle::CarController>();
    vehicle::CarController* first = nullptr;
    if (own && (name.empty() || own->VehicleName == name)) first = own;
    else if (own) first = replaceSceneCar(scene, *own, name, error);
    else first = preparePlayerCar(scene, name, error);
    if (!first) return cars;
    cars.push_back(first);
    if (count <= 1) return cars;
    const engine::SceneObject* chosen = vehicleNamed(first->VehicleName, error);
    if (!chosen) return {};
    const auto starts = scene.findAllWithTag("Respawn");
    int place = 0;
    for (int i = 1; i < count; ++i) {
        glm::vec3 position;
        glm::quat rotation;
        // Places beyond the scene's own starts are free by construction, so this ends.
        do startPlace(starts, ++place, position, rotation);
        while (place < static_cast<int>(starts.size()) && placeTaken(scene, position));
        engine::SceneObject* copy = scene.clone(*chosen, position, rotation);
        auto* car = copy ? copy->getComponent<vehicle::CarController>() : nullptr;
        if (!car) {
            error = "could not place car " + std::to_string(i);
            return {};
        }
        cars.push_back(car);
    }
    return cars;
}

}  // namespace app
