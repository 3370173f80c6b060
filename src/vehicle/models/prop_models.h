#pragma once
// Procedural models of roadside props: a traffic cone and an oil barrel,
// both turned about the Y axis and standing on y = 0.

#include "engine/mesh/mesh.h"

namespace vehicle {

// A cone of the given height on a square foot plate.
engine::MeshPtr makeTrafficCone(float height, int segments = 20);
// A closed barrel with two rolling hoops.
engine::MeshPtr makeBarrel(float radius, float height, int segments = 24);

// Registers "prop_cone" ({"height"}) and "prop_barrel" ({"radius", "height"}).
void registerPropModelGenerators();

}  // namespace vehicle
