#pragma once
// Every option of the sandbox program, parsed in one place.
//
//   sandbox [--scene NAME|PATH] [--seconds S]  the game in a window (until closed, or for S
//                                             seconds of game time)
//   sandbox --screenshot FILE --seconds S [--scene ...] [--frame-dt D]
//                                             renders S seconds at fixed frame steps in the
//                                             window and writes the last frame as a PNG
//           [--screenshot-every N]            and every Nth frame, FILE with the frame number
//   sandbox --headless --scene NAME|PATH --seconds S [--seed N] [--frame-dt D] [--inspect]
//           [--car NAME] [--drive SCRIPT] [--keys SCRIPT] [--telemetry FILE] [--audio-wav FILE]
//   sandbox [--headless] --record FILE ...      records the run into a replay
//   sandbox [--headless] --replay FILE          plays a replay back (exit 1 where it parts from the recording)
//   sandbox figures [--car NAME]              road-test figures of the cars
//   sandbox report [--out DIR]                road tests, crashes and a race plotted in DIR/report.html
//   sandbox prepare-terrain --scene PATH      store the dominant texture tables of a scene's terrains
//   sandbox race [--scene NAME|PATH] [--cars N] [--laps L] [--seed S] [--reference] [--telemetry FILE]
//                                             a headless race of AI cars on a circuit

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// A day of game time at most, in frames of at least a tenth of a millisecond: every run ends, and
// the frame count (at most 864 million) stays far from overflowing.
inline constexpr double kMaxSeconds = 86400.0;
inline constexpr double kMinFrameDt = 0.0001;
inline constexpr double kMaxFrameDt = 1.0;

struct Options {
    bool headless = false;
    std::string scene;                 // empty: the first scene of the build list
    double seconds = 5.0;              // simulated seconds to run
    std::optional<std::uint32_t> seed;
    std::optional<float> frameDt;      // fixed frame time; default the fixed step
    std::string drive;                 // drive script for player 1's car (and 2's)
    std::string keys;                  // key script: keys and clicks for the whole run
    std::string telemetry;             // JSON-lines telemetry file
    std::string audioWav;              // headless: the run's mix rendered into this WAV file
    std::string car;                   // player 1's car by VehicleName
    std::string record;                // replay file to record the run into
    std::string replay;                // replay file to play back (sets scene, cars and seed)
    bool figures = false;              // the "figures" tool: road-test figures of the cars
    bool prepareTerrain = false;       // the "prepare-terrain" tool on --scene
    bool report = false;               // the "report" tool: road tests, crashes and a race as one HTML page
    std::string out;                   // report: the folder to write report.html into (default: here)
    bool race = false;                 // the "race" tool: AI cars race on --scene (default "circuit")
    int cars = 10;                     // race: cars on the grid (0 with --reference: the reference only);
                                       // headless runs: cars driven, when carsGiven
    bool carsGiven = false;            // --cars was on the command line
    int laps = 3;                      // race: laps to finish
    bool reference = false;            // race: also print the point-mass reference lap of each car
    bool split = false;                // two players in split screen
    bool mobile = false;               // as on a phone: the mobile rig, the mouse as a finger
    bool inspect = false;              // print the scene's objects and fields after the run
    bool secondsGiven = false;         // --seconds was on the command line
    std::string screenshot;            // PNG file to write after the run (window only)
    std::uint64_t screenshotEvery = 0; // also every Nth frame, numbered (0: the last frame only)
    int windowWidth = 1280;            // pixels
    int windowHeight = 720;            // pixels
    std::optional<int> qualityLevel;   // index into engine::quality::names()
    bool help = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is fine
};

ParseResult parseCommandLine(const std::vector<std::string>& args);
std::string usage();

}  // namespace app
