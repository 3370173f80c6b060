/*
 * Manages the cars and players of a driving scene: start-up gathers the cars, brings one in from
 * the settings if there is none, and gives each player a rig and a listener; shortcut keys then
 * respawn, switch, reload or change the time scale. Once start-up is done, AllVehicles and
 * VehiclePrefabs run parallel, index for index, so that a respawn finds the template of a car.
 * _SpawnedCars marks the cars that a switch may replace. After PlayerCar1 or PlayerCar2 changes,
 * UpdateSelectedCars must run to bind the rigs to the new cars.
 */
#include "game/game_controller.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/input/keyboard.h"
#include "engine/platform/window_settings.h"
#include "engine/math/math.h"
#include "foundation/extensions.h"
#include "foundation/settings.h"
#include "vehicle/car_control.h"

namespace game {

using vehicle::CarController;
using vehicle::VehicleController;

void GameController::reflect(engine::Fields& f) {
    GameControllerBase::reflect(f);
    f("TimeScaleText", TimeScaleText);
    f("StartPositions", StartPositions);
    f("AllCars", AllCars);
    f("SplitScreen", SplitScreen);
    f("HudPrefab", HudPrefab);
    f("SecondPlayerPaint", SecondPlayerPaint);
}

namespace {

CarController* carOfTemplate(const engine::Handle<engine::SceneObject>& templ) {
    return templ ? templ->getComponent<CarController>() : nullptr;
}

// The position of item in the list, or -1. A null item would match the first handle that is empty
// or whose object is gone, so callers pass a live pointer.
template <class T>
int indexOf(const std::vector<engine::Handle<T>>& list, const T* item) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == item) return static_cast<int>(i);
    return -1;
}

}  // namespace

// Null for an index past the list and for a start object that is gone; callers then use a default
// place.
engine::SceneObject* GameController::StartPosition(std::size_t index) const {
    return index < StartPositions.size() ? StartPositions[index].get() : nullptr;
}

// Clones the first listed template that has a CarController, at the start place if there is one,
// and enters it in the car lists. Entries without a car are skipped, but a failed clone ends the
// search with null. Nothing is added to VehiclePrefabs, so this belongs before the point where
// onStart builds that list.
CarController* GameController::SpawnFirstAvailableCar(std::size_t startIndex) {
    foundation::GameSettings* settings = foundation::B::GameSettings();
    if (!settings) return nullptr;
    for (const auto& templ : settings->AvailableVehicles) {
        if (!carOfTemplate(templ)) continue;
        engine::SceneObject* copy = nullptr;
        if (engine::SceneObject* place = StartPosition(startIndex))
            copy = scene().clone(*templ, place->transform().position(), place->transform().rotation());
        else
            copy = scene().clone(*templ);
        CarController* car = copy ? copy->getComponent<CarController>() : nullptr;
        if (!car) return nullptr;
        AllVehicles.emplace_back(car);
        AllCars.emplace_back(car);
        _SpawnedCars.emplace_back(car);
        return car;
    }
    return nullptr;
}

void GameController::onStart() {
    // A duplicate controller is already marked for removal by onCreate; it must not spawn cars or
    // a second HUD if it still gets started.
    if (!isRegisteredInstance()) return;
    // The flag carries split screen across the F3 reload. It is cleared at once, so it holds for a
    // single start.
    if (SplitScreenOnNextStart) SplitScreen = true;
    SplitScreenOnNextStart = false;
    // A key still held from the previous scene (F3 itself) is not a new press.
    _ShortcutKeys.reset();
    // The HUD comes first because its clone may supply the TimeScaleText that ShowTimeScale writes
    // to.
    CloneHud();
    ShowTimeScale();  // the scale outlives scenes: a slowed game is still slowed here

    // Tagged objects stand in only when no listed start position is alive. A single live entry
    // keeps the list as it is, gaps included, so index 0 still means player 1 and index 1 player
    // 2.
    if (std::none_of(StartPositions.begin(), StartPositions.end(), [](const auto& h) { return h.alive(); })) {
        StartPositions.clear();
        for (engine::SceneObject* o : scene().findAllWithTag("Respawn")) StartPositions.emplace_back(o);
    }
    std::erase_if(AllCars, [](const auto& c) { return c.missing(); });
    AllVehicles.clear();
    for (VehicleController* v : scene().findComponents<VehicleController>()) AllVehicles.emplace_back(v);
    // Cars already listed keep their places at the front and the others are appended, so the
    // list's order decides who drives what: the first car is player 1's, the second player 2's.
    for (CarController* c : scene().findComponents<CarController>())
        if (indexOf(AllCars, c) < 0) AllCars.emplace_back(c);

    PlayerCar1 = AllCars.empty() ? SpawnFirstAvailableCar(0) : AllCars.front().get();
    if (!PlayerCar1) {
        engine::log::warning("[GameController] neither the scene nor AvailableVehicles offers a car");
        return;
    }
    // The size is read after player 1's car was settled. A scene without cars therefore spawns
    // twice in split screen, both times from the same first usable template, at start places 0 and
    // 1.
    if (SplitScreen) PlayerCar2 = AllCars.size() < 2 ? SpawnFirstAvailableCar(1) : AllCars[1].get();
    if (SplitScreen && PlayerCar2) PlayerCar2 = TakeFromRouteDriver(*PlayerCar2);
    if (SplitScreen && PlayerCar2) Paint(*PlayerCar2, SecondPlayerPaint);

    const foundation::GameSettings* settings = foundation::B::GameSettings();
    VehiclePrefabs.clear();
    // Gives each vehicle one template at its own index: the settings' vehicle of the same
    // VehicleName, or else the first vehicle of the scene. It has to follow the spawning and the
    // route-driver swap above, which still change AllVehicles.
    for (const auto& vehicle : AllVehicles) {
        VehicleController* prefab = AllVehicles.front().get();
        if (settings && vehicle) {
            for (const auto& templ : settings->AvailableVehicles) {
                VehicleController* candidate = templ ? templ->getComponent<VehicleController>() : nullptr;
                if (candidate && candidate->VehicleName == vehicle->VehicleName) {
                    prefab = candidate;
                    break;
                }
            }
        }
        VehiclePrefabs.emplace_back(prefab);
    }

    UpdateSelectedCars();
    engine::platform::setKeepScreenOn(true);
}

void GameController::UpdateSelectedCars() {
    Player1 = engine::Handle<input::InitializePlayer>(UpdateSelectedCar(Player1.get(), PlayerCar1.get()));
    if (SplitScreen) Player2 = engine::Handle<input::InitializePlayer>(UpdateSelectedCar(Player2.get(), PlayerCar2.get()));
}

// Returns a rig bound to the car, or null when none can be cloned. A rig that holds another car is
// destroyed and cloned anew instead of being handed over; one that already holds this car is kept
// and passed through Initialize again. The rig is renamed only when Initialize returns true.
input::InitializePlayer* GameController::UpdateSelectedCar(input::InitializePlayer* player, CarController* car) {
    foundation::ResourcesSettings* resources = foundation::B::ResourcesSettings();
    engine::SceneObject* templ = nullptr;
    if (resources)
        templ = (IsMobilePlatform() ? resources->PlayerControllerPrefab_ForMobile : resources->PlayerControllerPrefab).get();
    auto cloneRig = [&]() -> input::InitializePlayer* {
        if (!templ) {
            engine::log::warning("[GameController] no player rig template in the resource settings; set PlayerControllerPrefab");
            return nullptr;
        }
        engine::SceneObject* rig = scene().clone(*templ);
        input::InitializePlayer* root = rig ? rig->getComponent<input::InitializePlayer>() : nullptr;
        if (!root) engine::log::error("[GameController] the player rig template has no InitializePlayer on its root");
        return root;
    };

    if (player && player->Car() != car) {
        scene().destroy(player->object());
        player = cloneRig();
    }
    if (!player) player = cloneRig();
    if (!player) return nullptr;

    if (player->Initialize(car)) {
        const std::string& name = player->Vehicle()->object().name();
        player->object().setName(engine::str("PlayerController_", name));
        engine::log::info(engine::str("Player for ", name, " is initialized"));
    }
    if (car) {
        auto* listener = car->object().getComponent<engine::AudioListener>();
        if (!listener) listener = car->object().addComponent<engine::AudioListener>();
        // Needed for a listener that already existed too, because SetNextCar switches off the one
        // on the car it leaves.
        listener->setEnabled(true);
    }
    return player;
}

void GameController::SetNextCar() {
    if (AllCars.empty()) return;  // nothing to cycle through (start-up found no car)
    CarController* current = PlayerCar1.get();
    if (current)
        if (auto* listener = current->object().getComponent<engine::AudioListener>()) listener->setEnabled(false);
    // The cycle is the cars at hand, then every car of the settings' list that
    // has none in the scene yet: those are brought in where the player stands.
    const std::vector<CarController*> unspawned = UnspawnedTemplates();
    // Positions below AllCars.size() stand for cars at hand and the rest for templates. With two
    // cars and one template, a player in the second car gets index 2, which is unspawned[0]. A
    // current car that is not in the list gives index 0, the first car.
    const int count = static_cast<int>(AllCars.size() + unspawned.size());
    const int index = current ? indexOf(AllCars, current) + 1 : 1;
    const int next = foundation::MathExtentions::Repeat(index, 0, count - 1);
    if (next >= static_cast<int>(AllCars.size())) {
        SwitchToTemplate(current, *unspawned[static_cast<std::size_t>(next) - AllCars.size()]);
        return;
    }
    PlayerCar1 = AllCars[static_cast<std::size_t>(next)];
    UpdateSelectedCars();
}

// Gives the second player a car without a route driver. If a component of the car reports itself
// as the positioning driver, a clone of the settings' template with the same VehicleName takes
// over its place in the world and its indexes in the lists. When no swap is needed or possible the
// same car comes back, so the result is never null. VehiclePrefabs is not touched, since onStart
// builds it afterwards.
CarController* GameController::TakeFromRouteDriver(CarController& car) {
    const bool routeDriven = std::any_of(car.object().components().begin(), car.object().components().end(), [](const auto& c) {
        const auto* driver = dynamic_cast<const vehicle::ICarControl*>(c.get());
        return driver && driver->IsPositioningDriver();
    });
    if (!routeDriven) return &car;
    const foundation::GameSettings* settings = foundation::B::GameSettings();
    CarController* templ = nullptr;
    if (settings)
        for (const auto& t : settings->AvailableVehicles)
            if (CarController* candidate = carOfTemplate(t); candidate && candidate->VehicleName == car.VehicleName) {
                templ = candidate;
                break;
            }
    if (!templ) {
        engine::log::warning(engine::str("[GameController] no car of the settings is a ", car.VehicleName, " for ",
                                         car.object().name(), ": the second player rides along with its AI driver"));
        return &car;
    }
    engine::SceneObject* copy = scene().clone(templ->object(), car.transform().position(), car.transform().rotation());
    CarController* fresh = copy ? copy->getComponent<CarController>() : nullptr;
    // Up to here the lists and the old car are unchanged, so a clone without a car component can
    // be dropped and the old car kept.
    if (!fresh) {
        if (copy) scene().destroy(*copy);
        return &car;
    }
    copy->setName("Player2Car");
    if (const int i = indexOf(AllCars, &car); i >= 0) AllCars[static_cast<std::size_t>(i)] = fresh;
    if (const int i = indexOf(AllVehicles, static_cast<VehicleController*>(&car)); i >= 0)
        AllVehicles[static_cast<std::size_t>(i)] = fresh;
    _SpawnedCars.emplace_back(fresh);
    // Out of the world at once: the fixed steps of this frame come before the
    // end-of-frame destruction, and the two cars stand in the same place.
    car.object().setActive(false);
    scene().destroy(car.object());
    return fresh;
}

// Lists, in the settings' order, the templates whose VehicleName no live car in AllCars bears. The
// pointers lead to the templates themselves, which are to be cloned and not driven.
std::vector<CarController*> GameController::UnspawnedTemplates() const {
    std::vector<CarController*> out;
    const foundation::GameSettings* settings = foundation::B::GameSettings();
    if (!settings) return out;
    for (const auto& templ : settings->AvailableVehicles) {
        CarController* candidate = carOfTemplate(templ);
        if (!candidate) continue;
        const bool present = std::any_of(AllCars.begin(), AllCars.end(),
                                         [&](const auto& c) { return c && c->VehicleName == candidate->VehicleName; });
        if (!present) out.push_back(candidate);
    }
    return out;
}

// Puts a clone of templ where the current car stands, or at the first start place without one, and
// makes it player 1's car. If the clone fails, the lists and PlayerCar1 stay as they were.
void GameController::SwitchToTemplate(CarController* current, CarController& templ) {
    glm::vec3 position(0.0f);
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    if (current) {
        position = current->transform().position() + glm::vec3(0.0f, 0.5f, 0.0f);
        rotation = current->transform().rotation();
        // The last grounded place is asked for a position that suits the new template's size,
        // since the car that will stand there may have other dimensions than the current one. The
        // half unit of height above serves only when no such place is known.
        if (const auto grounded = current->LastGroundedPlace()) {
            position = grounded->RespawnPosition(templ.Size());
            rotation = grounded->RespawnRotation();
        }
    } else if (engine::SceneObject* place = StartPosition(0)) {
        position = place->transform().position();
        rotation = place->transform().rotation();
    }
    engine::SceneObject* copy = scene().clone(templ.object(), position, rotation);
    CarController* fresh = copy ? copy->getComponent<CarController>() : nullptr;
    if (!fresh) {
        if (copy) scene().destroy(*copy);
        return;
    }
    // A car that came from the settings' list makes way (it can be brought back
    // the same way); a scene car stays where it is, in the cycle.
    const bool replace = current && indexOf(_SpawnedCars, current) >= 0;
    const int carIndex = current ? indexOf(AllCars, current) : -1;
    const int vehicleIndex = current ? indexOf(AllVehicles, static_cast<VehicleController*>(current)) : -1;
    // With A and B in the list and B current, switching to C gives A, C if B was spawned from the
    // settings, and A, B, C if B belongs to the scene.
    if (replace && carIndex >= 0) AllCars[static_cast<std::size_t>(carIndex)] = fresh;
    else AllCars.emplace_back(fresh);
    // Both branches change AllVehicles and VehiclePrefabs together, which keeps their indexes
    // matched. A vehicle with no template entry is handled by appending.
    if (replace && vehicleIndex >= 0 && static_cast<std::size_t>(vehicleIndex) < VehiclePrefabs.size()) {
        AllVehicles[static_cast<std::size_t>(vehicleIndex)] = fresh;
        VehiclePrefabs[static_cast<std::size_t>(vehicleIndex)] = &templ;
    } else {
        AllVehicles.emplace_back(fresh);
        VehiclePrefabs.emplace_back(&templ);
    }
    _SpawnedCars.emplace_back(fresh);
    PlayerCar1 = fresh;
    UpdateSelectedCars();
    // The old car goes last: the rig has moved to the new one by now, and the pointer is still
    // compared in the line below.
    if (replace) {
        std::erase_if(_SpawnedCars, [&](const auto& c) { return c.get() == current; });
        scene().destroy(current->object());
    }
}

// An empty HudPrefab means no HUD is cloned. A TimeScaleText that is already set wins over the one
// in the clone, which is searched by object name only when the field is empty.
void GameController::CloneHud() {
    if (HudPrefab.empty()) return;
    engine::SceneObject* templ = engine::resources().prefab(HudPrefab);
    engine::SceneObject* hud = templ ? scene().clone(*templ) : nullptr;
    if (!hud || TimeScaleText) return;
    for (engine::Text* text : hud->getComponentsInChildren<engine::Text>(true))
        if (text->object().name() == "TimeScaleText") {
            TimeScaleText = text;
            break;
        }
}

// Recolours only materials named "paint". The names are tested on sharedMaterials(), so
// materials() is called only for renderers with something to change. The material's alpha is kept:
// red painted over an alpha of 0.4 stays at 0.4.
void GameController::Paint(CarController& car, const engine::Color& color) {
    for (engine::Renderer* renderer : car.object().getComponentsInChildren<engine::Renderer>(true)) {
        bool painted = false;
        for (const engine::MaterialPtr& m : renderer->sharedMaterials()) painted = painted || (m && m->name == "paint");
        if (!painted) continue;
        for (const engine::MaterialPtr& m : renderer->materials())
            if (m && m->name == "paint") m->color = engine::Color(color.r, color.g, color.b, m->color.a);
    }
}

// Swaps the car for a fresh clone and returns the clone, which the caller must store because the
// old object is being destroyed. The template is sought first at the car's index in
// VehiclePrefabs, then by name in the settings if that index has no entry, and last as the first
// CarController in VehiclePrefabs. If no clone can be made, the old car is returned and stays. A
// null car yields a clone at the start place, or null.
CarController* GameController::RespawnCar(CarController* car, std::size_t startIndex) {
    glm::vec3 position(0.0f);
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    if (engine::SceneObject* place = StartPosition(startIndex)) {
        position = place->transform().position();
        rotation = place->transform().rotation();
    }
    // Two units up lets a car dropped in place fall back onto its wheels. A car
    // that knows where it last stood on the ground goes there instead, only a
    // little above it: in mid-air (off a ramp, over an edge) its current place
    // is no place to start from, and on the ground two units is a needless drop.
    glm::vec3 lift(0.0f, 2.0f, 0.0f);
    std::optional<vehicle::GroundedPlace> grounded;
    CarController* fresh = nullptr;
    if (car) {
        position = car->transform().position();
        rotation = car->transform().rotation();
        grounded = car->LastGroundedPlace();
        if (grounded) {
            position = grounded->RespawnPosition(car->Size());
            rotation = grounded->RespawnRotation();
            lift = glm::vec3(0.0f);
        }
        const int vehicleIndex = indexOf(AllVehicles, static_cast<VehicleController*>(car));
        VehicleController* prefab = nullptr;
        if (vehicleIndex >= 0 && static_cast<std::size_t>(vehicleIndex) < VehiclePrefabs.size()) {
            prefab = VehiclePrefabs[static_cast<std::size_t>(vehicleIndex)].get();
        } else if (foundation::GameSettings* settings = foundation::B::GameSettings()) {
            // A car the start-up did not list (inactive then): find its template by name.
            for (const auto& templ : settings->AvailableVehicles) {
                CarController* candidate = carOfTemplate(templ);
                if (candidate && candidate->VehicleName == car->VehicleName) {
                    prefab = candidate;
                    break;
                }
            }
        }
        // The entry can be empty or a vehicle of another kind, as the start-up's fallback is
        // simply the first vehicle of the scene. Only a CarController can replace a car here.
        if (!prefab || !dynamic_cast<CarController*>(prefab)) {
            for (const auto& p : VehiclePrefabs)
                if (dynamic_cast<CarController*>(p.get())) {
                    prefab = p.get();
                    break;
                }
        }
        engine::SceneObject* copy = prefab ? scene().clone(prefab->object()) : nullptr;
        fresh = copy ? copy->getComponent<CarController>() : nullptr;
        if (!fresh) {
            engine::log::warning(engine::str("[GameController] no car template to respawn ", car->object().name()));
            if (copy) scene().destroy(*copy);
            return car;
        }
        if (vehicleIndex >= 0) AllVehicles[static_cast<std::size_t>(vehicleIndex)] = fresh;
        // A scene car that served as a template (its name matched no vehicle of the
        // settings) hands that role to its clone, or the next respawn would find none.
        for (auto& p : VehiclePrefabs)
            if (p.get() == car) p = fresh;
        if (const int carIndex = indexOf(AllCars, car); carIndex >= 0) AllCars[static_cast<std::size_t>(carIndex)] = fresh;
        // Destroyed only after the clone exists and the lists are updated, since this car may
        // itself have been the template.
        scene().destroy(car->object());
    } else {
        for (const auto& p : VehiclePrefabs) {
            auto* prefabCar = dynamic_cast<CarController*>(p.get());
            if (!prefabCar) continue;
            engine::SceneObject* copy = scene().clone(prefabCar->object());
            fresh = copy ? copy->getComponent<CarController>() : nullptr;
            break;
        }
        if (!fresh) return nullptr;
    }
    fresh->SetLastGroundedPlace(grounded);  // a second F2 before it lands goes to the same place
    // Without a grounded place a car at height 1 restarts at height 3; with one, the lift is zero
    // and the place's own respawn position is used.
    fresh->transform().setPositionAndRotation(position + lift, rotation);
    return fresh;
}

void GameController::TryResetCar() {
    PlayerCar1 = RespawnCar(PlayerCar1.get(), 0);
    if (SplitScreen) PlayerCar2 = RespawnCar(PlayerCar2.get(), 1);
    // The clone comes with its template's colours, so the second player's paint has to be applied
    // again after each respawn.
    if (SplitScreen && PlayerCar2) Paint(*PlayerCar2, SecondPlayerPaint);
    UpdateSelectedCars();
}

// The scale stays between 0.1 and 2, so repeated steps can neither stop the game nor reverse it:
// 0.1 less 0.1 is still 0.1. The game bus gets the same number as its pitch, which keeps the sound
// in step with the slowed or hastened game.
void GameController::ChangeTimeScale(float delta) {
    const float scale = std::clamp(engine::Time::timeScale() + delta, 0.1f, 2.0f);
    engine::Time::setTimeScale(scale);
    ShowTimeScale();
    engine::audio::setBusPitch("bus:/Game", scale);
    engine::log::info(engine::str("[Audio] pitch of bus:/Game = ", scale));
}

void GameController::ShowTimeScale() {
    engine::Text* text = TimeScaleText.get();
    if (!text) return;
    const float scale = engine::Time::timeScale();
    // The text is hidden at normal speed. The comparison is approximate because 0.1 has no exact
    // float form, so stepping away from 1 and back may miss it by a last digit.
    text->object().setActive(!engine::approximately(scale, 1.0f));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(scale));
    text->text = engine::str("Time scale: ", buffer);
}

// One event for the whole process, created on first use, so subscribers need no controller
// instance and are not tied to one.
engine::Event<GameController::Shortcut>& GameController::ShortcutGiven() {
    static engine::Event<Shortcut> event;
    return event;
}

void GameController::onFrame() {
    if (!isRegisteredInstance()) return;
    HandleShortcuts();
}

void GameController::HandleShortcuts() {
    if (!KeyPresses<5>::keyboard()) return;
    // The numbers tested below follow the order of the keys in _ShortcutKeys, so the two must be
    // changed together. Several shortcuts can act in the same frame, in the order of the tests.
    const auto pressed = _ShortcutKeys.poll();
    if (pressed[0]) {
        // Raised before the respawn, so subscribers are called while the old cars are still the
        // players' cars.
        ShortcutGiven().invoke(Shortcut::RespawnCars);
        TryResetCar();
    }
    if (pressed[1]) {
        if (engine::Runtime* runtime = engine::Runtime::current()) {
            SplitScreenOnNextStart = SplitScreen;  // the reloaded scene is played the same way
            // The scene index is used when there is one; a negative index leaves the name to
            // reload by.
            if (runtime->activeSceneIndex() >= 0) runtime->requestSceneLoad(runtime->activeSceneIndex());
            else if (!runtime->activeSceneName().empty()) runtime->requestSceneLoad(runtime->activeSceneName());
            else engine::log::warning("[GameController] the scene was not loaded from a file; F3 cannot reload it");
        }
    }
    // Ignored in split screen, where the next car in the cycle could be the one the second player
    // is driving.
    if (pressed[2] && !SplitScreen) {
        ShortcutGiven().invoke(Shortcut::NextCar);
        SetNextCar();
    }
    if (pressed[3]) ChangeTimeScale(0.1f);
    if (pressed[4]) ChangeTimeScale(-0.1f);
}

}  // namespace game
