#pragma once
// What a replay's header says about the run's options, both ways.

#include <string>

#include "app/command_line.h"
#include "app/replay_file.h"

namespace app {

// The header of a recording of a run with these options in the scene `scene` (as resolved).
ReplayHeader replayHeaderOf(const Options& options, const std::string& scene);
// The options that play a replay back: the recorded scene, cars and seed, and what else
// `given` asked for (telemetry, a screenshot, the window).
Options optionsOfReplay(const Options& given, const ReplayHeader& header);
// The process-wide state a recorded run began with: the clock (fixed step, game time),
// the random source's seed and the session's statics.
void startReplayedRun(const ReplayHeader& header);

}  // namespace app
