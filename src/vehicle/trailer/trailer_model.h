#pragma once
// Procedural models of a small box trailer on a tandem axle: the body (bed with
// side walls and tailgate, mudguards, chassis rails, A-frame drawbar and
// coupler) and its support leg (a post with a jockey wheel).
//
// Model space: X right, Y up, Z forward; y = 0 is the ground under the wheels
// at rest, z = 0 is midway between the two axles.

#include "engine/mesh/mesh.h"

namespace vehicle {

struct TrailerShape {
    float bedLength = 2.4f;     // m, bed floor front to back
    float bedWidth = 1.3f;      // m, outside of the walls
    float floorHeight = 0.6f;   // top of the floor above the ground
    float wallHeight = 0.38f;   // walls above the floor
    float axleSpacing = 0.84f;  // between the two axles
    float track = 1.56f;        // between the wheel centres, left to right
    float wheelRadius = 0.28f;
    float hitchLength = 2.45f;  // z of the coupler's ball socket
    float hitchHeight = 0.45f;  // y of the coupler's ball socket
};

// The body: material slot 0 is the painted bed and mudguards, slot 1 the
// dark steel of chassis, drawbar and coupler.
engine::MeshPtr makeTrailerBody(const TrailerShape& shape);
// The support leg, its top at the origin, reaching `length` down to the
// bottom of its jockey wheel.
engine::MeshPtr makeTrailerSupportLeg(float length);

// Registers the mesh generators "trailer_body" (no parameters) and
// "trailer_support_leg" ({"length"}).
void registerTrailerModelGenerators();

}  // namespace vehicle
