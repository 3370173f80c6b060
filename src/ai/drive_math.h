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

// The speed a turn allows: from minSpeed in the sharpest turns (turn factor 0)
// up to `upper` on the straight, within minSpeed..maxSpeed.
float TurnSpeed(float turnFactor, float minSpeed, float upper, float maxSpeed);

// Pedal ratio target / speed - 1. A car standing still gets full pedal for a
// positive target and 0 for none (0 / 0 would poison the car with NaN).
float SpeedRatio(float target, float speed);

// The race driver's pedal for the ratio r = target / speed - 1. Taken as the
// pedal itself, r lets a car settle far below a high target: wherever r
// equals the throttle that the drag takes (51 m/s at 0.46 throttle for a
// target of 75). So the throttle is full until the car is within
// kThrottleBand of its target and proportional inside that band, which holds
// the target within a fraction of the band. Above the target the car coasts
// for kCoastBand, so that it does not brake against its own throttle, then
// brakes, fully once kBrakeBand beyond that.
inline constexpr float kThrottleBand = 0.04f;
inline constexpr float kCoastBand = 0.02f;
inline constexpr float kBrakeBand = 0.06f;
float RacePedal(float r);

// True when the car should hold still: it has no speed to go for and hardly moves.
inline bool HoldsStill(float target, float speed) { return !(target > 0) && speed < kStandingSpeed; }

// The target speed behind a vehicle found `distance` metres ahead moving at
// `aheadSpeed`: towards a blend of the two speeds (`aggressiveness` 0 matches
// the vehicle, 1 ignores it) the closer it is, over a reach of `reach` metres
// that starts 2 m from it. Never above `target`.
float FollowSpeed(float target, float aheadSpeed, float distance, float aggressiveness, float reach);

// The drift driver's pedal for an aim angle and pedal ratio r: in a sharp turn
// (beyond half the look angle) it never brakes with the pedal but pulls the
// hand brake when well too fast; elsewhere it brakes and accelerates normally.
struct DriftPedal {
    float pedal;
    bool handBrake;
};
DriftPedal DriftPedalFor(float absAngle, float lookAngle, float r);

// Steering input for an aim angle, limited to -1..1; 0 for a car without steering.
float SteerInput(float angle, float maxSteerAngle, float gain);

}  // namespace ai
