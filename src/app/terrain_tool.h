#pragma once
// The level designer's terrain preparation: computes the dominant texture table
// of every TerrainGroundEntity of a scene and stores it in the scene file, so
// the game reads it at run time instead of analysing texture weights.

#include <string>

namespace app {

// Loads the scene file, prepares each terrain and rewrites the file (atomically).
// Returns the number of terrains prepared, or -1 with `error` set.
int prepareTerrains(const std::string& scenePath, std::string& error);

}  // namespace app
