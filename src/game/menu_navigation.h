#pragma once
// Menus without a mouse: the arrow keys or Tab (Shift+Tab back) and a
// gamepad's d-pad move a highlight through the buttons, sliders and dropdowns
// under this object that can be clicked; Enter, Space or the pad's south button
// presses the highlighted one; left and right step a slider or a dropdown. A
// hidden panel has nothing in reach, so the keys then do nothing here (they
// drive the car while the pause menu is closed). Moving the mouse hands the
// menu back to the pointer.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/ui/widget_navigation.h"
#include "game/key_presses.h"

namespace game {

class MenuNavigation : public engine::Component {
    SANDBOX_COMPONENT(MenuNavigation)
public:
    void onStart() override;
    void onFrame() override;

private:
    enum Command { Up, Down, Left, Right, Press, Count };
    // Commands whose key or pad button went down since the last frame.
    std::array<bool, Count> PolledCommands();
    bool PointerMoved();

    std::optional<engine::WidgetNavigation> _Navigation;
    KeyPresses<8> _Keys{{"upArrow", "downArrow", "leftArrow", "rightArrow", "enter", "numpadEnter", "space", "tab"}};
    std::vector<std::array<bool, Count>> _PadsDown;  // per gamepad, as last read
    std::optional<glm::vec2> _Pointer;
    // The input system's state stamp when last read: while it stands, no key,
    // button or pointer can have moved, and a frame reads nothing.
    std::uint64_t _PolledStamp = 0;
};

}  // namespace game
