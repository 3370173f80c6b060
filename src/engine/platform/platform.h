#pragma once
// Properties of the device and build the game runs on.

namespace engine::platform {

// Phones and tablets. Desktop builds answer false unless forced (to try the
// mobile rig): setForceMobile, or the environment variable SANDBOX_FORCE_MOBILE=1.
bool isMobilePlatform();
void setForceMobile(bool force);

}  // namespace engine::platform
