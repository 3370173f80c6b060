#pragma once
// Buildings of the scenery kit: plain blocks with window bands, and a
// grandstand with a roof. Each stands on y = 0, centred on the origin, its
// front towards +z.

#include "engine/mesh/mesh.h"

namespace scenery {

enum class RoofShape { Flat, Gable };

// Slots: 0 the walls, 1 the window bands, 2 the roof.
engine::MeshPtr makeBuilding(float width, float depth, float height, int floors, RoofShape roof);
// Rows of seats rising towards -z under a roof on posts, `length` long along x.
// Slots: 0 the concrete, 1 the seats, 2 the roof.
engine::MeshPtr makeGrandstand(float length, int rows);

}  // namespace scenery
