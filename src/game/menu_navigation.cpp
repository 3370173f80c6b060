/*
 * Turns key and gamepad state into single steps of a highlight over the widgets under this object.
 * onStart builds the navigation and uses up whatever is already held. After that, onFrame does
 * nothing until the input system's stamp changes, then gathers new presses into one array of
 * commands and passes them on as moves, adjustments or a press. Pad buttons are compared here with
 * their last reading in _PadsDown.
 */
#include "game/menu_navigation.h"

#include "engine/input/gamepad.h"
#include "engine/input/input_system.h"
#include "engine/input/mouse.h"

namespace game {

namespace {

// The order must match the Command enum, because the polling loop uses one index for both: entry
// 4, buttonSouth, is Press.
constexpr const char* kPadControls[] = {"dpad/up", "dpad/down", "dpad/left", "dpad/right", "buttonSouth"};

bool pressedControl(const engine::input::InputDevice& pad, const char* path) {
    const engine::input::InputControl* c = pad.findControl(path);
    return c && c->isPressed();
}

}  // namespace

void MenuNavigation::onStart() {
    _Navigation.emplace(object());
    _Keys.reset();
    _PadsDown.clear();
    _PolledStamp = 0;
    PolledCommands();  // what is held now (the key that opened the menu) is not a press
}

std::array<bool, MenuNavigation::Count> MenuNavigation::PolledCommands() {
    std::array<bool, Count> commands{};
    const auto keys = _Keys.poll();
    const bool tab = keys[7];
    const engine::input::Keyboard* keyboard = tab ? KeyPresses<8>::keyboard() : nullptr;
    const bool shift = keyboard && (keyboard->isKeyPressed("leftShift") || keyboard->isKeyPressed("rightShift"));
    commands[Up] = keys[0] || (tab && shift);
    commands[Down] = keys[1] || (tab && !shift);
    commands[Left] = keys[2];
    commands[Right] = keys[3];
    commands[Press] = keys[4] || keys[5] || keys[6];

    engine::input::InputSystem* system = engine::input::InputSystem::current();
    const std::vector<engine::input::Gamepad*> pads = system ? system->gamepads() : std::vector<engine::input::Gamepad*>{};
    // Rows go by position in the pad list, and a newly added row starts all false.
    _PadsDown.resize(pads.size());
    for (std::size_t p = 0; p < pads.size(); ++p)
        for (int c = 0; c < Count; ++c) {
            const bool down = pads[p] && pressedControl(*pads[p], kPadControls[c]);
            // Only the change from up to down counts, so a button held over three reads gives
            // true, false, false. The |= keeps a command that a key has already set.
            commands[static_cast<std::size_t>(c)] |= down && !_PadsDown[p][static_cast<std::size_t>(c)];
            _PadsDown[p][static_cast<std::size_t>(c)] = down;
        }
    return commands;
}

bool MenuNavigation::PointerMoved() {
    engine::input::InputSystem* system = engine::input::InputSystem::current();
    const engine::input::Mouse* mouse = system ? system->mouse() : nullptr;
    if (!mouse) return false;
    const glm::vec2 now = mouse->position();
    // The first reading has nothing to compare with, so it records the position and reports no
    // movement.
    const bool moved = _Pointer && *_Pointer != now;
    _Pointer = now;
    return moved;
}

void MenuNavigation::onFrame() {
    engine::input::InputSystem* system = engine::input::InputSystem::current();
    if (!_Navigation || !system || system->stateStamp() == _PolledStamp) return;
    _PolledStamp = system->stateStamp();
    const auto commands = PolledCommands();
    // Clearing comes before the moves, so a key pressed in the same read as a mouse movement still
    // takes effect.
    if (PointerMoved()) _Navigation->clear();
    if (commands[Up]) _Navigation->move(-1);
    if (commands[Down]) _Navigation->move(+1);
    if (commands[Left]) _Navigation->adjust(-1);
    if (commands[Right]) _Navigation->adjust(+1);
    if (commands[Press]) _Navigation->press();
}

}  // namespace game
