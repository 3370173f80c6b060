#pragma once
// Properties of the device and build the game runs on.

#include "engine/core/event.h"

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

// Raised with true when the application gets the input focus back (a phone's
// game brought to the front, the window clicked again) and false when it loses
// it; the window raises it from the platform's events.
Event<bool>& focusChanged();

}  // namespace engine::platform
