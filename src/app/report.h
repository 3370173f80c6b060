#pragma once
// The report tool: `sandbox report [--out DIR]` drives the road tests of the figures
// tool, a hand-brake turn, a crash series into the crash-test wall and a 3-lap AI race,
// and writes DIR/report.html (default: the current folder), one page that opens
// offline with plots of all of it.

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/figures.h"
#include "app/race.h"

namespace app {

struct CrashResult {
    std::string car;
    float targetSpeed = 0;  // m/s it was sent at the wall with
    float impactSpeed = 0;  // m/s just before the wall stopped it
    float dentDepth = 0;    // m: the furthest any body vertex moved
    int partsLost = 0;      // parts detached or broken
};

struct HandBrakeTurn {
    std::string car;
    std::vector<std::string> wheels;
    std::vector<float> t;                   // s
    std::vector<std::vector<float>> slip;   // per wheel, sideways slip at each t
};

struct RaceTrace {
    std::string racer, vehicle;
    std::vector<float> distance;   // m along the racing line
    std::vector<float> speed;      // km/h of the racer on its second lap
    std::vector<float> reference;  // km/h of the point-mass lap at the same places
};

struct ReportData {
    std::vector<CarFigures> figures;
    std::vector<HandBrakeTurn> turns;
    std::vector<CrashResult> crashes;
    RaceResult race;
    std::string raceScene;
    RaceTrace trace;
};

// The crash series: every car of the game settings at each speed into the wall.
inline constexpr float kCrashSpeeds[] = {10.0f, 20.0f, 30.0f};
// The race: a short circuit and four cars keep the report to a couple of seconds.
inline constexpr const char* kReportRaceScene = "circuit_short";
inline constexpr int kReportRaceCars = 4;
inline constexpr int kReportRaceLaps = 3;

bool collectReport(ReportData& out, std::string& error);
bool measureCrash(const std::string& car, float speed, CrashResult& out, std::string& error);
bool measureHandBrakeTurn(const std::string& car, HandBrakeTurn& out, std::string& error);
// Exit status 0, or 2 with a message when something could not be measured or written.
int runReport(const Options& options);

}  // namespace app
