#pragma once
// Small pieces of driving arithmetic that every AI driver shares.

#include <glm/glm.hpp>

namespace engine {
class Transform;
}

namespace ai {

// Below this speed (m/s) a car with nowhere to go counts as standing.
inline constexpr float kStandingSpeed = 0.5f;

// Signed angle in degrees about the car's up axis from its forward axis to
// `world`, seen in the car's frame with the height dropped; positive to the right.
float SignedAngleTo(const engine::Transform& car, const glm::vec3& world);

// Turn factor: 1 straight ahead, 0 at `lookAngle` degrees, rising again beyond.
float TurnFactor(float absAngle, float lookAngle);

// Pedal ratio target / speed - 1. A car standing still gets full pedal for a
// positive target and 0 for none (0 / 0 would poison the car with NaN).
float SpeedRatio(float target, float speed);

// True when the car should hold still: it has no speed to go for and hardly moves.
inline bool HoldsStill(float target, float speed) { return !(target > 0) && speed < kStandingSpeed; }

// Steering input for an aim angle, limited to -1..1; 0 for a car without steering.
float SteerInput(float angle, float maxSteerAngle, float gain);

}  // namespace ai
