#pragma once
// The human driver of a car: owns the player's action collection, turns its
// callbacks into the five control values and into car commands, slews the
// steering, tracks which finger rotates the camera, and in split screen gives
// each player their own devices.

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/input/input_action.h"
#include "engine/input/input_device.h"
#include "engine/input/input_user.h"
#include "damage/breakable/car_lighting.h"
#include "input/initialize_player.h"
#include "input/player_input_actions.h"
#include "vehicle/car_control.h"
#include "vehicle/driver_commands.h"

namespace engine::input {
class TouchControl;
}

namespace input {

class UserInput : public InitializePlayer, public vehicle::ICarControl {
    SANDBOX_COMPONENT(UserInput)
public:
    float HorizontalChangeSpeed = 10.0f;  // steering slew, units per second

    // ---- ICarControl ------------------------------------------------------------------
    float Acceleration() const override { return _Acceleration; }
    float BrakeReverse() const override { return _BrakeReverse; }
    float Horizontal() const override { return _Horizontal; }
    bool HandBrake() const override { return _HandBrake; }
    bool Boost() const override { return _Boost; }

    float TargetHorizontal() const { return _TargetHorizontal; }  // last value of Steer, -1..1

    // ---- Read by the camera -----------------------------------------------------------
    glm::vec2 ViewDelta() const { return _ViewDelta; }
    // Device whose control produced the latest ViewDelta through the action; nullptr when none.
    engine::input::InputDevice* ViewDeltaDevice() const { return _ViewDeltaDevice.get(); }
    bool ManualCameraRotation() const { return _ManualCameraRotation; }
    engine::Event<> OnChangeViewAction;

    // One remover per action subscription; raised when the driver is destroyed.
    engine::Event<> OnDestroyAction;
    // Light groups of the bound car; nullptr when it has none.
    damage::CarLighting* CarLighting() const { return _CarLighting.get(); }

    // This driver's own collection; nullptr before Initialize.
    PlayerInputCollection* PlayerInputActions() const { return _PlayerInputActions.get(); }
    engine::input::InputUser* User() const { return _User.get(); }

    int TouchCount() const { return _TouchCount; }
    const std::vector<int>& TouchesInProgress() const { return _TouchesInProgress; }  // touch ids, screen order
    // The finger rotating the camera; nullptr when none (or it was lifted).
    const engine::input::TouchControl* RotateTouch() const;

    // Pads chosen in the menu, shared by every driver and kept across scene loads.
    static engine::Handle<engine::input::InputDevice> DevicePlayer1;
    static engine::Handle<engine::input::InputDevice> DevicePlayer2;

    bool Initialize(vehicle::VehicleController* vehicle) override;
    // true disables the collection, false enables it again.
    void OnSetPause(bool paused);
    // Pairs `device` with this driver's user, creating the user on first pairing.
    void PairWithDevice(engine::input::InputDevice* device);

    void reflect(engine::Fields& f) override;
    void onFrame() override;
    void onDestroy() override;

private:
    enum Phase : unsigned { Started = 1, Performed = 2, Cancelled = 4 };
    void AddAction(InputAction* action, InputActionDelegate handler, unsigned phases);
    void Subscribe();
    void Announce(vehicle::DriverCommand command) const;  // for commands to the car's lights
    void TrackTouches();
    bool IsPointerOverUIObject(const engine::input::TouchControl& touch) const;
    // Whether a route-following driver (race, drift) already drives the bound car.
    bool CarHasPositioningDriver() const;

    float _Horizontal = 0.0f;
    float _Acceleration = 0.0f;
    float _BrakeReverse = 0.0f;
    bool _HandBrake = false;
    bool _Boost = false;
    float _TargetHorizontal = 0.0f;
    glm::vec2 _ViewDelta{0.0f};
    engine::Handle<engine::input::InputDevice> _ViewDeltaDevice;
    engine::Handle<damage::CarLighting> _CarLighting;
    bool _ManualCameraRotation = false;

    std::unique_ptr<PlayerInputCollection> _PlayerInputActions;
    std::vector<engine::Subscription> _ActionSubscriptions;
    std::vector<engine::Subscription> _DestroyRemovers;
    engine::Handle<engine::input::InputUser> _User;

    int _TouchCount = 0;
    std::vector<int> _TouchesInProgress;
    int _RotateTouchId = 0;  // 0: none
};

}  // namespace input
