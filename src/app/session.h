#pragma once
// Session choices from the command line that a loaded driving scene takes on
// before its first frame (split screen), the same in the window and headless.

#include "app/command_line.h"
#include "engine/core/runtime.h"

namespace app {

// Applies the options to the loaded scene; logs a warning when the scene has
// no game controller to take them.
void applySessionOptions(engine::Runtime& runtime, const Options& options);

}  // namespace app
