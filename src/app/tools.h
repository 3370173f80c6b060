#pragma once
// The program's tools (figures, prepare-terrain, race): each prints its result and
// returns the exit status.

#include "app/command_line.h"

namespace app {

// True when the options name a tool; then `status` holds its exit status.
bool runTool(const Options& options, int& status);

}  // namespace app
