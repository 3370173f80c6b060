#pragma once
// The scene singleton of every driving scene. Its registration (first created
// wins, a duplicate removes itself) lives in GameControllerBase, which wheels and
// the deformation test when they are created.
//
// It decides which car each player drives (a scene car, or a clone of the game
// settings' vehicles), keeps the scene's cars and vehicles with a template for
// each, gives every player a rig, and serves the desktop shortcuts: F2 respawn,
// F3 reload, N next car, = and - time scale.

#include <array>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/math/color.h"
#include "engine/ui/text.h"
#include "foundation/game_controller_base.h"
#include "game/key_presses.h"
#include "input/initialize_player.h"
#include "vehicle/car_controller.h"

namespace game {

class GameController : public foundation::GameControllerBase, public input::IPlayerGameFlow {
    SANDBOX_COMPONENT(GameController)
public:
    // The registered controller, or nullptr when the scene has none.
    static GameController* Instance() { return dynamic_cast<GameController*>(GameControllerBase::Instance()); }

    engine::Handle<engine::Text> TimeScaleText;                    // shown while the time scale is not 1
    std::vector<engine::Handle<engine::SceneObject>> StartPositions;  // 0: first player, 1: second
    std::vector<engine::Handle<vehicle::CarController>> AllCars;     // cycled by SetNextCar
    bool SplitScreen = false;
    // Set by the menu's split-screen button: the next controller to start plays split screen.
    static inline bool SplitScreenOnNextStart = false;
    // Prefab cloned at start with the pause menu, the help overlay and the
    // time-scale text (taken as TimeScaleText when the scene links none); empty: none.
    std::string HudPrefab = "game_hud";
    // Player 2's car is painted this colour in split screen, so the players tell their cars apart.
    engine::Color SecondPlayerPaint{0.12f, 0.36f, 0.86f, 1.0f};

    engine::Handle<input::InitializePlayer> Player1, Player2;        // rig roots
    engine::Handle<vehicle::CarController> PlayerCar1, PlayerCar2;
    std::vector<engine::Handle<vehicle::VehicleController>> AllVehicles;
    // Template of each entry of AllVehicles, at the same index.
    std::vector<engine::Handle<vehicle::VehicleController>> VehiclePrefabs;

    void reflect(engine::Fields& f) override;
    void onStart() override;
    void onFrame() override;

    void UpdateSelectedCars();
    input::InitializePlayer* UpdateSelectedCar(input::InitializePlayer* player, vehicle::CarController* car);
    void SetNextCar();
    void TryResetCar();
    // The player's shortcuts that change the cars, announced as they are pressed (a
    // replay recorder stores them), before they take effect.
    enum class Shortcut { RespawnCars = 0, NextCar = 1 };
    static engine::Event<Shortcut>& ShortcutGiven();
    void ChangeTimeScale(float delta);
    // Shows the time-scale text, with the scale, while the scale is not 1.
    void ShowTimeScale();
    // Gives every painted surface of `car` that colour (its own material copies).
    static void Paint(vehicle::CarController& car, const engine::Color& color);

    // ---- IPlayerGameFlow --------------------------------------------------------------
    bool IsSplitScreen() const override { return SplitScreen; }
    vehicle::CarController* FirstPlayerCar() const override { return PlayerCar1.get(); }

private:
    vehicle::CarController* SpawnFirstAvailableCar(std::size_t startIndex);
    vehicle::CarController* RespawnCar(vehicle::CarController* car, std::size_t startIndex);
    engine::SceneObject* StartPosition(std::size_t index) const;
    // The second player's car, given by the scene: one that a route AI drives (a
    // racer on a grid) would only carry the player along, so the player gets a
    // car of its own (the settings' car of the same name) in its place.
    vehicle::CarController* TakeFromRouteDriver(vehicle::CarController& car);
    void HandleShortcuts();
    void CloneHud();
    // The settings' vehicle templates that no car of AllCars is an instance of (by VehicleName).
    std::vector<vehicle::CarController*> UnspawnedTemplates() const;
    // Puts a clone of `templ` where `current` stands and makes it player 1's car.
    void SwitchToTemplate(vehicle::CarController* current, vehicle::CarController& templ);
    std::vector<engine::Handle<vehicle::CarController>> _SpawnedCars;  // cloned from the settings, not scene cars

    KeyPresses<5> _ShortcutKeys{{"f2", "f3", "n", "equals", "minus"}};
};

}  // namespace game
