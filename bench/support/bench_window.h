#pragma once
// One 1280x720 window for the whole benchmark program, opened on first use
// with vsync off, so frame figures measure drawing and not the display's rate.

#include "engine/platform/window.h"

namespace bench {

// Null where no display is to be had (run under xvfb-run); the reason is logged once.
engine::platform::Window* benchWindow();

}  // namespace bench
