#pragma once
// A gamepad with the common twin-stick layout: sticks ("leftStick",
// "rightStick", with "/x", "/y", "/up", "/down", "/left", "/right"), analog
// triggers ("leftTrigger", "rightTrigger"), face buttons by position
// ("buttonSouth", "buttonEast", "buttonWest", "buttonNorth"), shoulders, stick
// presses, "start", "select" and the "dpad". Stick y is positive up.

#include <string>

#include <glm/glm.hpp>

#include "engine/input/input_device.h"

namespace engine::input {

class Gamepad : public InputDevice {
public:
    // Identifies the physical pad across disconnects (e.g. its platform GUID); may be empty.
    const std::string& hardwareId() const { return hardwareId_; }

    glm::vec2 leftStick() const { return control(leftStick_).readVector2(); }    // -1..1 per axis, dead zone applied
    glm::vec2 rightStick() const { return control(rightStick_).readVector2(); }  // -1..1 per axis, dead zone applied
    float leftTrigger() const { return control(leftTrigger_).readFloat(); }      // 0..1, dead zone applied
    float rightTrigger() const { return control(rightTrigger_).readFloat(); }    // 0..1, dead zone applied

private:
    friend class InputSystem;
    Gamepad(InputSystem& system, int id, std::string displayName, std::string hardwareId);

    std::string hardwareId_;
    int leftStick_, rightStick_, leftTrigger_, rightTrigger_;
};

}  // namespace engine::input
