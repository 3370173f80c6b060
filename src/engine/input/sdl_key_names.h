#pragma once
// Keyboard key names (standard_layouts.h) of SDL's physical scancodes.

#include <string_view>

namespace engine::input {

// The key name of an SDL_Scancode; empty for keys the layout does not have.
std::string_view keyNameOfScancode(int scancode);
// The scancode of a key name (case-insensitive); 0 (SDL's "unknown") for a name no key has.
// Scancodes name physical keys the same in every version, so they keep well in stored settings.
int scancodeOfKeyName(std::string_view name);

}  // namespace engine::input
