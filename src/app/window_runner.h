#pragma once
// Runs the game in a window: SDL2 events feed the widget pointer (and anyone
// subscribed to the window's events), the scene is drawn by the OpenGL
// renderer each frame, and frames are paced by vertical sync and the target
// frame rate. With a screenshot file, frames advance by a fixed step as fast as
// they can and the last one is written as a PNG (and every Nth one, numbered).

#include <cstdint>
#include <string>

#include "app/command_line.h"

namespace app {

struct WindowRunStats {
    std::uint64_t frames = 0;
    double meanFrameMs = 0.0;  // wall time per frame, drawing and swapping included
    double worstFrameMs = 0.0;
    // Of the frames after the first second of wall time (loading and the first
    // draws of each kind are over by then); all frames when the run is shorter.
    double medianFrameMs = 0.0;
    double worstSteadyFrameMs = 0.0;
};

// Exit status: 0 after a run (closed, or --seconds elapsed), 1 when no window
// or renderer can be made or the screenshot cannot be written, 2 when the
// scene cannot be loaded.
int runWindowed(const Options& options, WindowRunStats* stats = nullptr, std::string* error = nullptr);

std::string formatStats(const WindowRunStats& s);
// Where --screenshot-every writes frame `frame` of FILE: shot.png -> shot-000060.png.
std::string numberedScreenshot(const std::string& file, std::uint64_t frame);

}  // namespace app
