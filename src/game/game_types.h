#pragma once
namespace game {
// Registers the game-flow components for data files.
void registerGameTypes();
}
