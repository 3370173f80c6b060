#pragma once
// Every option of the sandbox program, parsed in one place.
//
//   sandbox                                   the game (the window comes later; until then a
//                                             headless run of the default scene)
//   sandbox --headless --scene NAME|PATH --seconds S [--seed N] [--frame-dt D] [--inspect]

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    std::string scene;                 // empty: the first scene of the build list
    double seconds = 5.0;              // simulated seconds to run
    std::optional<std::uint32_t> seed;
    std::optional<float> frameDt;      // fixed frame time; default the fixed step
    bool inspect = false;              // print the scene's objects and fields after the run
    bool help = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is fine
};

ParseResult parseCommandLine(const std::vector<std::string>& args);
std::string usage();

}  // namespace app
