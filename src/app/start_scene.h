#pragma once
// The scene a run starts in, for the window and the headless runner alike.

#include <optional>
#include <string>

#include "app/command_line.h"

namespace app {

enum class RunKind {
    Window,    // a player is there to click through the menu
    Headless,  // no one is: the run goes straight to a driving scene
};

// The scene of --scene; without one, the first scene of the build list, passing over the menu in
// a headless run. Nothing, with `error` saying why, when the build list has no such scene.
std::optional<std::string> startScene(const Options& options, RunKind kind, std::string& error);

}  // namespace app
