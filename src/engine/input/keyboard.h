#pragma once
// The keyboard: one button per physical key (names in standard_layouts.h).

#include <string_view>

#include "engine/input/input_device.h"

namespace engine::input {

class Keyboard : public InputDevice {
public:
    // The key called `name` ("w", "leftShift", "numpad8"); nullptr for a name no key has.
    const InputControl* key(std::string_view name) const { return findControl(name); }
    // Held after the latest input update; false for unknown names.
    bool isKeyPressed(std::string_view name) const {
        const InputControl* k = key(name);
        return k && k->isPressed();
    }
    // Queues a press (true) or release, applied at the next input update.
    bool queueKey(std::string_view name, bool down) { return queueValue(name, down ? 1.0f : 0.0f); }

private:
    friend class InputSystem;
    Keyboard(InputSystem& system, int id, std::string displayName);
};

}  // namespace engine::input
