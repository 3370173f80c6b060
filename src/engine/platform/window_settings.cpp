/*
 * Remembers the settings in file-level variables. Changing the screen or vsync setting also
 * updates the open window at once; with no window, the value waits until Window::open() applies
 * it.
 */
#include "engine/platform/window_settings.h"

#include "engine/platform/window.h"

namespace engine::platform {

namespace {
int g_targetFrameRate = -1;
bool g_keepScreenOn = true;
bool g_vsync = true;
}  // namespace

// Zero and negative rates are all stored as -1.
void setTargetFrameRate(int fps) { g_targetFrameRate = fps > 0 ? fps : -1; }
int targetFrameRate() { return g_targetFrameRate; }

void setKeepScreenOn(bool keepOn) {
    g_keepScreenOn = keepOn;
    if (Window* w = Window::current()) w->applyScreenSaver();
}
bool keepScreenOn() { return g_keepScreenOn; }

void setVsync(bool on) {
    g_vsync = on;
    if (Window* w = Window::current()) w->applySwapInterval();
}
bool vsync() { return g_vsync; }

}  // namespace engine::platform
