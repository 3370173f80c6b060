#pragma once
// The figures tool: drives each car on the proving ground the way a road test
// does and reports 0-100 km/h, 100-0 km/h braking distance, top speed, steady
// skidpad lateral acceleration and how fast the simulation runs.

#include <string>
#include <vector>

namespace app {

// One sample of a road test's trace: time from the test's start and two values
// (which ones each trace says).
struct TracePoint {
    float t = 0, a = 0, b = 0;
};

struct CarFigures {
    std::string car;
    double zeroTo100 = -1;       // seconds; -1 when 100 km/h was never reached
    double brakingDistance = -1; // metres from 100 km/h to a stop
    double brakingHeading = 0;   // degrees the heading changed while braking
    double topSpeed = 0;         // km/h
    double topSpeedLoad = 0;     // wheel loads' sum over the car's weight, mean of the run's last second (1 = carried)
    double skidpadG = 0;         // steady lateral acceleration on a 40 m circle, in g
    double simPerCpuSecond = 0;  // simulated seconds per CPU second
    // The runs behind the figures, for plots (every step of the launch's first 40 s and
    // of the stop, every fifth of the skidpad).
    std::vector<TracePoint> launch;   // km/h, engine rpm
    std::vector<TracePoint> braking;  // km/h, deceleration in g
    std::vector<TracePoint> skidpad;  // lateral acceleration in g (v^2 / r), distance from the circle in m
};

// Measures the named car, or every car of the game settings when the name is
// empty. Returns false with `error` set when the proving ground or a car is missing.
bool measureFigures(const std::string& car, std::vector<CarFigures>& out, std::string& error);
std::string formatFigures(const std::vector<CarFigures>& figures);

}  // namespace app
