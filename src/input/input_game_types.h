#pragma once
namespace input {
// Registers the player-input components for data files.
void registerInputGameTypes();
}  // namespace input
