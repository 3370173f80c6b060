#pragma once
// The race tool: AI cars race a number of laps on a circuit scene, headless, and
// the result is printed as a table; optionally with each car's point-mass
// reference lap of the racing line, to judge the drivers' pace against physics.

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/reference_lap.h"

namespace app {

struct RacerResult {
    std::string name;     // the car's object name
    std::string vehicle;  // its VehicleName
    std::vector<double> laps;
    bool finished = false;
    double finishTime = 0;  // game seconds from the start, when finished
    double lastCrossing = 0;
    int resets = 0;
};

struct ReferenceResult {
    std::string vehicle;
    AccelerationCurve curve;
    ReferenceLap lap;
};

struct RaceResult {
    std::vector<RacerResult> order;  // finishing order: finished by time, then by laps done
    int laps = 0;
    double simulated = 0;  // game seconds raced
    double cpuSeconds = 0;
    std::vector<ReferenceResult> references;  // with --reference
};

// Finishing order: finished cars by finish time, the rest by laps completed and
// then by when they completed their last one.
void sortRacers(std::vector<RacerResult>& racers);
std::string formatRace(const RaceResult& race);
std::string formatReference(const std::string& route, const std::vector<ReferenceResult>& references);

// Runs the tool; prints the result (and hands it to `out`) and returns the exit
// status (2 when the scene, its route, its grid or the AI drivers are missing).
int runRace(const Options& options, RaceResult* out = nullptr);

}  // namespace app
