#include "game/help_overlay.h"

#include "engine/core/time.h"
#include "engine/input/gamepad.h"
#include "engine/input/input_control.h"
#include "engine/platform/platform.h"
#include "input/user_input.h"

namespace game {

namespace {

bool anyControlActuated(const engine::input::InputDevice& device) {
    for (const engine::input::InputControl& control : device.controls())
        if (control.isPressed()) return true;
    return false;
}

}  // namespace

void HelpOverlay::reflect(engine::Fields& f) {
    f("Panel", Panel);
    f("KeyboardHelp", KeyboardHelp);
    f("GamepadHelp", GamepadHelp);
    f("ShowSeconds", ShowSeconds);
}

void HelpOverlay::onStart() {
    _Keys.reset();
    _PolledStamp.reset();
    // Until a device is used, a pad chosen in the menu is the one expected in hand.
    _Device = input::UserInput::DevicePlayer1 ? Device::Gamepad : Device::Keyboard;
    // A phone's controls are on the screen, labelled: keys would only cover them.
    const bool show = !_FirstDriveDone && ShowSeconds > 0.0f && !engine::platform::isMobilePlatform();
    _FirstDriveDone = true;
    _AutoHideAt = show ? engine::Time::realtimeSinceStartup() + ShowSeconds : -1.0f;
    if (Panel) Panel->setActive(show);
    ShowDeviceHelp();
}

void HelpOverlay::Toggle() {
    _AutoHideAt = -1.0f;  // once asked for, it stays until asked away
    if (Panel) Panel->setActive(!Panel->activeSelf());
    ShowDeviceHelp();
}

void HelpOverlay::onFrame() {
    TrackDeviceInUse();
    if (_Keys.poll()[0]) Toggle();
    if (_AutoHideAt >= 0.0f && engine::Time::realtimeSinceStartup() >= _AutoHideAt) {
        _AutoHideAt = -1.0f;
        if (Panel) Panel->setActive(false);
    }
}

void HelpOverlay::TrackDeviceInUse() {
    engine::input::InputSystem* system = engine::input::InputSystem::current();
    if (!system) return;
    // A poll over unchanged controls finds what the last one found, and every
    // key of the keyboard is a lot to read each frame.
    const std::uint64_t stamp = system->stateStamp();
    if (_PolledStamp && *_PolledStamp == stamp && _PolledSystem == system) return;
    _PolledStamp = stamp;
    _PolledSystem = system;
    Device seen = _Device;
    if (engine::input::Keyboard* keyboard = system->keyboard(); keyboard && anyControlActuated(*keyboard)) seen = Device::Keyboard;
    for (engine::input::Gamepad* pad : system->gamepads())
        if (!pad->isVirtual() && anyControlActuated(*pad)) seen = Device::Gamepad;
    if (seen == _Device) return;
    _Device = seen;
    ShowDeviceHelp();
}

void HelpOverlay::ShowDeviceHelp() {
    if (KeyboardHelp) KeyboardHelp->setActive(_Device == Device::Keyboard);
    if (GamepadHelp) GamepadHelp->setActive(_Device == Device::Gamepad);
}

}  // namespace game
