#pragma once
// Where the separate parts of a breakable car lie on its skin: each part is a
// patch of the body surface given by a range of z and of the section
// parameter u (see CarBodySurface). Parts listed earlier win where patches
// overlap, so glass and lamps cut their openings out of the panels around them.

#include <string>
#include <vector>

#include "vehicle/models/car_model.h"

namespace vehicle {

enum class CarPartKind {
    Panel,  // painted sheet metal with an inner face (bonnet, boot lid, doors, bumpers)
    Glass,  // one thin tinted sheet, set a little into the skin
    Lamp,   // a lens standing on its housing
};

struct CarPartRegion {
    std::string name;
    CarPartKind kind = CarPartKind::Panel;
    float z0 = 0, z1 = 0;  // along the car, CarBodySurface parameters
    float u0 = 0, u1 = 0;  // round the section; u1 < u0 wraps through u = 0 (under the car)
    float recess = 0.05f;  // how far the shell under the part lies below the skin, metres

    bool contains(float z, float u) const;
};

// The parts of a car body style, right-hand and left-hand copies included.
// The sports car is a coupe with one door per side; the hatchback has four.
std::vector<CarPartRegion> carPartLayout(const CarShape& shape, bool fourDoors);

}  // namespace vehicle
