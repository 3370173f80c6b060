#pragma once
// Procedural car models: a body lofted from a side profile, a plan outline and
// rounded cross-sections (bonnet, cabin with tumblehome, boot or hatch, wheel
// arches), and wheels with tyre and rim. The body is dense enough (over 4,000
// vertices) for deformation to show dents.
//
// Model space: X right, Y up, Z forward; y = 0 is the ground under the
// wheels at rest, z = 0 is midway between the axles.

#include <string>

#include "engine/mesh/mesh.h"

namespace vehicle {

struct CarShape {
    float length = 4.0f;
    float width = 1.75f;
    float wheelbase = 2.5f;
    float frontOverhang = 0.8f;   // nose to front axle
    float wheelRadius = 0.31f;
    float clearance = 0.16f;      // underbody height
    float noseHeight = 0.72f;     // top of the nose
    float bonnetHeight = 0.95f;   // bonnet at the windscreen base
    float beltHeight = 0.98f;     // where the windows begin
    float roofHeight = 1.45f;
    float roofWidth = 0.78f;      // roof width as a share of the body width
    float windscreenBase = 0.55f; // z of the windscreen's foot
    float roofStart = -0.25f;     // z of the windscreen's top
    float roofEnd = -1.25f;       // z where the rear window begins
    float deckStart = -1.75f;     // z where the rear window meets the boot (or the tail on a hatch)
    float tailHeight = 0.98f;     // top of the tail
    int sections = 96;            // loft sections along the length
    int ringPoints = 48;          // points around each section

    static CarShape hatchback();
    static CarShape sportscar();
};

// The body mesh of a shape.
engine::MeshPtr makeCarBody(const CarShape& shape);
// A wheel of the given radius and width: tyre with rounded shoulders and a
// recessed rim; axis along X, centred at the origin.
engine::MeshPtr makeCarWheel(float radius, float width, int segments = 32);

// Registers the mesh generators "car_body" and "car_wheel" ({"radius", "width"}).
// "car_body" takes {"style": "hatchback" | "sportscar"} and optionally "part":
// without it the whole closed body (the collision envelope), "shell" the body
// shell of the breakable car, or a part's name ("Bonnet", "DoorFL", "Windscreen",
// "HeadlampR", ...; see car_part_layout.cpp) with "origin", the car-space point
// that becomes the part mesh's origin (where the part's object sits).
// Also registers the roadside prop generators (prop_models.h).
void registerCarModelGenerators();

}  // namespace vehicle
