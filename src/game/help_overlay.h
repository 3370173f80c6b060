#pragma once
// The controls of the device in use (keyboard or gamepad) over a driving scene.
// F1 shows and hides it; the first drive of a run shows it by itself for its
// first ShowSeconds (real seconds, so a slowed game does not keep it longer).

#include <cstdint>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "game/key_presses.h"

namespace game {

class HelpOverlay : public engine::Component {
    SANDBOX_COMPONENT(HelpOverlay)
public:
    enum class Device { Keyboard = 0, Gamepad = 1 };

    engine::Handle<engine::SceneObject> Panel;         // shown and hidden as a whole
    engine::Handle<engine::SceneObject> KeyboardHelp;  // inside Panel
    engine::Handle<engine::SceneObject> GamepadHelp;   // inside Panel
    float ShowSeconds = 6.0f;

    bool Shown() const { return Panel && Panel->activeSelf(); }
    Device DeviceInUse() const { return _Device; }
    void Toggle();

    // Whether a drive of this run already showed the overlay by itself.
    static bool FirstDriveDone() { return _FirstDriveDone; }
    static void ResetFirstDrive() { _FirstDriveDone = false; }

    void reflect(engine::Fields& f) override;
    void onStart() override;
    void onFrame() override;

private:
    void ShowDeviceHelp();
    void TrackDeviceInUse();

    static inline bool _FirstDriveDone = false;
    Device _Device = Device::Keyboard;
    float _AutoHideAt = -1.0f;  // real time; negative: no automatic hiding pending
    KeyPresses<1> _Keys{{"f1"}};
    // The input state that TrackDeviceInUse last read; unset: read at the next frame.
    std::optional<std::uint64_t> _PolledStamp;
    const void* _PolledSystem = nullptr;
};

}  // namespace game
