#pragma once
// Properties of the device and build the game runs on.

namespace engine::platform {

// Phones and tablets. Desktop builds answer false unless forced (to try the
// mobile rig): setForceMobile, or the environment variable SANDBOX_FORCE_MOBILE=1.
bool isMobilePlatform();
void setForceMobile(bool force);

// Asks the program to end after the current frame (a menu's quit button); the
// window loop reads it. clearQuitRequest() forgets the request (tests, a new run).
void requestQuit();
bool quitRequested();
void clearQuitRequest();

}  // namespace engine::platform
