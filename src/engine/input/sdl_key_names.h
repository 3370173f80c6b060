#pragma once
// Keyboard key names (standard_layouts.h) of SDL's physical scancodes.

#include <string_view>

namespace engine::input {

// The key name of an SDL_Scancode; empty for keys the layout does not have.
std::string_view keyNameOfScancode(int scancode);

}  // namespace engine::input
