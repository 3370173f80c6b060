#pragma once
// A point-mass lap of a route: the fastest a car could go round it if it were a
// point with a grip limit. Through a bend of radius R it goes no faster than
// sqrt(lateral grip x R); it brakes at the braking limit so that it arrives at each
// bend at that speed, and between bends it accelerates as the car itself does at
// full throttle (measured, speed-dependent), never beyond the car's top speed.
// Grip is not shared between cornering and braking or accelerating, so the time
// is a little optimistic: a pace the race drivers can be judged against.

#include <vector>

#include <glm/glm.hpp>

namespace app {

// Full-throttle acceleration by speed, from a measured run.
struct AccelerationCurve {
    std::vector<float> speeds;         // m/s, ascending
    std::vector<float> accelerations;  // m/s^2 at those speeds
    float topSpeed = 0;                // m/s; no acceleration at or above it

    // Linear between samples, the end samples held beyond them, 0 from topSpeed on.
    float at(float speed) const;
    // From the times at which a run from rest first reached 1, 2, 3, ... m/s
    // (reachedAt[k] for k + 1 m/s) and the highest speed it reached.
    static AccelerationCurve fromSpeedCrossings(const std::vector<double>& reachedAt, float topSpeed);
};

struct GripLimits {
    float lateral = 0.8f;  // in g
    float braking = 0.8f;  // in g
};

struct ReferenceLap {
    double time = 0;     // seconds
    double length = 0;   // metres along the path
    float minSpeed = 0;  // m/s
    float maxSpeed = 0;  // m/s
    std::vector<float> speeds;  // m/s at each point of the path
};

// Points on the uniform Catmull-Rom curve through the waypoints (the curve the
// race drivers follow), about `spacing` metres apart; a looped route closes back
// to its first waypoint, which the result does not repeat.
std::vector<glm::vec3> sampleRoute(const std::vector<glm::vec3>& waypoints, bool looped, float spacing);

// The lap over a densely sampled path (points about a metre apart). A looped
// path is a flying lap; an open one starts from rest at its first point.
ReferenceLap referenceLap(const std::vector<glm::vec3>& path, bool looped, const AccelerationCurve& curve,
                          const GripLimits& grip);

}  // namespace app
