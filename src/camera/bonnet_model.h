#pragma once
// What the driver sees of his own car from the bonnet view: the rear edge of
// the bonnet ahead and the dashboard below the windscreen with the housing of
// the instruments. Built in the car's own space around the eye of the view, so
// it stays put on the car while the car moves.

#include <vector>

#include <glm/glm.hpp>

#include "engine/math/bounds.h"
#include "engine/mesh/mesh.h"

namespace camera {

// How far ahead of the eye the dashboard begins and ends (metres).
inline constexpr float kDashboardNear = 0.55f;
inline constexpr float kDashboardFar = 1.0f;

struct BonnetShape {
    engine::Bounds car;  // the car's drawn bounds in its own space
    glm::vec3 eye{0.0f};  // where the view sits, in the car's space
    // Height of the car's own bonnet at the near and the far end of the modelled
    // part (car space); the model rides just above it so the body never covers it.
    float bonnetNear = 0.0f;
    float bonnetFar = 0.0f;
    // Height of the car's body under the windscreen, over the length of the
    // dashboard: the dashboard reaches up to it, so no inside of the body shows
    // between the two.
    float scuttle = 0.0f;
};

// Slots: 0 painted (bonnet, dashboard, instrument housing), 1 dark trim (the
// dashboard's top pad and the instrument faces).
engine::MeshPtr makeBonnetAndDashboard(const BonnetShape& shape);

// The highest point of `points` (car space) within `halfWidth` of the middle,
// between z0 and z1 and below `ceiling`; `fallback` when none lies there.
float highestBetween(const std::vector<glm::vec3>& points, float halfWidth, float z0, float z1, float fallback,
                     float ceiling = 1e9f);

}  // namespace camera
