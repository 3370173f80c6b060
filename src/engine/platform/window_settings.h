#pragma once
// Frame pacing and screen settings that game code may change at any time; the
// window applies them (before it exists they are remembered).

namespace engine::platform {

// Frames per second the window loop aims for; 0 or less means no cap beyond
// vertical sync (the default, -1).
void setTargetFrameRate(int framesPerSecond);
int targetFrameRate();

// Keeps the display from blanking or locking while the game runs (default true).
void setKeepScreenOn(bool keepOn);
bool keepScreenOn();

// Waits for the display's refresh before showing a frame (default true).
void setVsync(bool on);
bool vsync();

}  // namespace engine::platform
