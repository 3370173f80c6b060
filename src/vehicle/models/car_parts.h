#pragma once
// Meshes of a breakable car: the body shell and the separate parts that sit
// flush on it (panels, glass, lamps), all cut from one grid over the body
// surface whose lines follow the parts' edges.
//
// The shell keeps the skin where no part lies and sinks it where one does
// (material slot 1, the dark inner surface, with walls down to it), so a part
// that falls off leaves a dark opening rather than a hole. Panels have a
// painted outer face (slot 0) and a dark inner face (slot 1); glass is one
// sheet; lamps are closed lenses.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/mesh/mesh.h"
#include "vehicle/models/car_model.h"
#include "vehicle/models/car_part_layout.h"

namespace vehicle {

struct CarPartsStyle {
    CarShape shape;
    bool fourDoors = true;

    static CarPartsStyle hatchback() { return {CarShape::hatchback(), true}; }
    static CarPartsStyle sportscar() { return {CarShape::sportscar(), false}; }
};

engine::MeshPtr makeCarShell(const CarPartsStyle& style);
// The part of that name with its vertices relative to `origin` (car space);
// nullptr when the style has no such part.
engine::MeshPtr makeCarPart(const CarPartsStyle& style, const std::string& name, const glm::vec3& origin);

}  // namespace vehicle
