#pragma once
// A state change waiting to be applied to a device at the next input update.
// Every feed (SDL, injected test and script events, on-screen controls) goes
// through this queue, so action callbacks only ever fire inside the update.

#include <cstdint>

#include "engine/input/input_value.h"

namespace engine::input {

struct InputEvent {
    enum class Kind : std::uint8_t {
        ControlValue,  // sets `control` to `value` (adds, for motion controls)
        MouseMoveTo,   // pointer to `value` (screen pixels); the delta follows from the last position
        MouseMoveBy,   // pointer moved by `value` pixels (also where the cursor cannot move, e.g. captured)
        TouchBegin,    // finger `touchId` down at `value`
        TouchMove,     // finger `touchId` to `value`
        TouchEnd,      // finger `touchId` lifted at `value`
        TouchCancel,   // finger `touchId` lost by the platform
    };
    Kind kind = Kind::ControlValue;
    int deviceId = 0;
    int control = -1;  // ControlValue: index into the device layout
    InputValue value;
    int touchId = 0;  // touch events: the finger, any non-zero id unique while it is down
};

}  // namespace engine::input
