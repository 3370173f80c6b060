#pragma once
// Control paths as written in action documents and on-screen controls:
// "<Layout>/control[/part]", e.g. "<Keyboard>/w", "<Gamepad>/leftStick/x",
// "<Mouse>/delta". Layout and control names are case-insensitive.

#include <optional>
#include <string>
#include <string_view>

#include "engine/input/device_layout.h"

namespace engine::input {

struct ControlPath {
    const DeviceLayout* layout = nullptr;  // never null in a parsed path
    int control = -1;                      // index into layout->controls()
    std::string text;                      // as written

    const ControlInfo& info() const { return layout->controls()[static_cast<std::size_t>(control)]; }
};

// The parsed path, or nullopt with `problem` saying what is wrong (syntax,
// unknown layout, or no such control on that layout).
std::optional<ControlPath> parseControlPath(std::string_view text, std::string* problem = nullptr);

// Just the layout part: "<Gamepad>" -> the gamepad layout; nullptr with `problem` set otherwise.
const DeviceLayout* parseLayoutPath(std::string_view text, std::string* problem = nullptr);

}  // namespace engine::input
