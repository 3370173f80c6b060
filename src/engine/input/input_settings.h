#pragma once
// Conditioning that every physical device gets by default: dead zones of sticks
// and triggers and the press point of buttons. Devices fed by on-screen controls
// skip the dead zones: a widget reports exactly what it means.

#include <glm/glm.hpp>

namespace engine::input {

struct InputSettings {
    float pressPoint = 0.5f;          // actuation (0..1) at which a button press counts
    float releaseFraction = 0.75f;    // a counted press re-arms below pressPoint * this (no chatter at the edge)
    float stickDeadZoneMin = 0.125f;  // stick deflection (0..1, radial) that reads as 0
    float stickDeadZoneMax = 0.925f;  // deflection from which the stick reads full; between, rescaled
    float triggerDeadZoneMin = 0.125f;  // trigger travel (0..1) that reads as 0
    float triggerDeadZoneMax = 0.925f;  // travel from which the trigger reads 1; between, rescaled
};

// |v| below `min` gives 0, at or above `max` gives +-1, rescaled linearly between.
// With max <= min the rescale degenerates into a step at `min`.
float axisDeadZone(float v, float min, float max);

// The same on the length of `v`, keeping its direction.
glm::vec2 radialDeadZone(const glm::vec2& v, float min, float max);

}  // namespace engine::input
