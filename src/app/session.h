#pragma once
// Session choices from the command line that a loaded driving scene takes on
// before its first frame (split screen, the player's car, a drive script), the
// same in the window and headless.

#include <string>

#include "app/command_line.h"
#include "engine/core/runtime.h"

namespace app {

// Applies the options to the loaded scene; logs a warning when the scene has
// no game controller to take them.
void applySessionOptions(engine::Runtime& runtime, const Options& options);

// --car and --drive: picks and prepares the player's car and hands it to the
// drive script. False, with `error` set, when the car or the script is missing
// or malformed.
bool applyDriveOptions(engine::Runtime& runtime, const Options& options, std::string& error);

}  // namespace app
