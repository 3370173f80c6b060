/*
 * Connects the menu's buttons to scene loads, lets each player pick a gamepad, and shows or hides
 * the help and main panels by key. A pad choice goes from the dropdown to OnChangeGamepad, which
 * saves the number in the preferences and puts the device into the static handles of
 * input::UserInput, where it outlives the menu. Buttons are wired in onCreate; the dropdowns are
 * filled and restored in onStart.
 */
#include "game/menu.h"

#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/input/gamepad.h"
#include "engine/platform/platform.h"
#include "engine/platform/preferences.h"
#include "input/user_input.h"

namespace game {

namespace {

// The order matters: the pad at index i is dropdown option i + 1, because option 0 is "None".
std::vector<engine::input::Gamepad*> connectedGamepads() {
    engine::input::InputSystem* system = engine::input::InputSystem::current();
    return system ? system->gamepads() : std::vector<engine::input::Gamepad*>{};
}

engine::Handle<engine::input::InputDevice>& devicePlayer(int player) {
    return player == 0 ? input::UserInput::DevicePlayer1 : input::UserInput::DevicePlayer2;
}

}  // namespace

// The stored number is the dropdown position, and 0, meaning "None", is also the result when
// nothing was saved.
int Menu::LastSelectedGamepadP1() { return engine::preferences().getInt(GamePadP1Key, 0); }
void Menu::SetLastSelectedGamepadP1(int value) { engine::preferences().setInt(GamePadP1Key, value); }
int Menu::LastSelectedGamepadP2() { return engine::preferences().getInt(GamePadP2Key, 0); }
void Menu::SetLastSelectedGamepadP2(int value) { engine::preferences().setInt(GamePadP2Key, value); }

void Menu::reflect(engine::Fields& f) {
    f("ButtonScenes", ButtonScenes);
    f("CanHideMainMenu", CanHideMainMenu);
    f("MainParent", MainParent);
    f("HelpUIParent", HelpUIParent);
    f("GamepadPlayer1", GamepadPlayer1);
    f("GamepadPlayer2", GamepadPlayer2);
}

void Menu::onCreate() {
    if (CanHideMainMenu && MainParent) MainParent->setActive(false);
    for (const ButtonScene& entry : ButtonScenes) {
        if (!entry.Btn) continue;
        // The click handler captures its own copy of the name, so it does not depend on the
        // ButtonScenes entry.
        std::string scene = entry.Scene.SceneName;
        _Subscriptions.push_back(entry.Btn->onClick.subscribe([scene] {
            if (engine::Runtime* runtime = engine::Runtime::current()) runtime->requestSceneLoad(scene);
        }));
    }
    if (engine::platform::isMobilePlatform() && HelpUIParent) HelpUIParent->setActive(false);
}

void Menu::onStart() {
    _Keys.reset();
    std::vector<std::string> options{"None"};
    for (engine::input::Gamepad* pad : connectedGamepads()) options.push_back(pad->displayName());

    // The handlers are subscribed before the saved choices are restored, so a value that changes
    // during the restore also assigns its device.
    if (GamepadPlayer1) _Subscriptions.push_back(GamepadPlayer1->onValueChanged.subscribe([this](int v) { OnChangeGamepadP1(v); }));
    if (GamepadPlayer2) _Subscriptions.push_back(GamepadPlayer2->onValueChanged.subscribe([this](int v) { OnChangeGamepadP2(v); }));

    const int count = static_cast<int>(options.size());
    auto restore = [&](engine::Dropdown* dropdown, int stored) {
        if (!dropdown) return;
        dropdown->setOptions(options);
        // A saved position beyond the present list falls back to "None": with one pad count is 2,
        // so a stored 2 becomes 0.
        dropdown->setValue(stored >= 0 && stored < count ? stored : 0);
        dropdown->showChosenOption();
    };
    restore(GamepadPlayer1.get(), LastSelectedGamepadP1());
    restore(GamepadPlayer2.get(), LastSelectedGamepadP2());
}

void Menu::OnChangeGamepadP1(int value) { OnChangeGamepad(0, value); }
void Menu::OnChangeGamepadP2(int value) { OnChangeGamepad(1, value); }

void Menu::OnChangeGamepad(int player, int value) {
    engine::Dropdown* own = (player == 0 ? GamepadPlayer1 : GamepadPlayer2).get();
    engine::Dropdown* other = (player == 0 ? GamepadPlayer2 : GamepadPlayer1).get();
    if (player == 0) SetLastSelectedGamepadP1(value);
    else SetLastSelectedGamepadP2(value);

    // The pads are read again because the list may have changed since onStart. If it was built
    // with two pads and one has left, a value of 2 exceeds the size of 1 and is turned back to
    // "None".
    const std::vector<engine::input::Gamepad*> pads = connectedGamepads();
    if (value <= 0) {
        devicePlayer(player) = {};
        return;
    }
    if (value > static_cast<int>(pads.size())) {
        // A pad that left since the list was built: fall back to "None", which
        // clears the device through this handler again.
        if (own && own->value() != 0) own->setValue(0);
        else devicePlayer(player) = {};
        return;
    }
    // Setting the other dropdown to 0 below runs this method for that player, which clears their
    // device and saved choice.
    devicePlayer(player) = engine::Handle<engine::input::InputDevice>(pads[static_cast<std::size_t>(value - 1)]);
    // Two players never hold the same pad.
    if (other && other->value() == value) other->setValue(0);
}

void Menu::onFrame() {
    if (!KeyPresses<2>::keyboard()) return;
    const auto pressed = _Keys.poll();
    if (pressed[0] && HelpUIParent) HelpUIParent->setActive(!HelpUIParent->activeSelf());
    if (CanHideMainMenu && pressed[1] && MainParent) {
        // With fewer than two build scenes the key can only hide the main menu, never bring it up.
        if (engine::resources().buildScenes().size() >= 2) MainParent->setActive(!MainParent->activeSelf());
        else MainParent->setActive(false);
    }
}

}  // namespace game
