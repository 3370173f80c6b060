#pragma once
// One control of a device (a key, a stick, a stick's x axis, a touch's delta).
// Controls are small views into their device's state; they live as long as the
// device, which the input system keeps until it is destroyed itself.

#include <string>

#include <glm/glm.hpp>

#include "engine/input/device_layout.h"
#include "engine/input/input_value.h"

namespace engine::input {

class InputDevice;

class InputControl {
public:
    InputControl(InputDevice& device, int index) : device_(&device), index_(index) {}

    InputDevice& device() const { return *device_; }
    int index() const { return index_; }  // into the device layout
    const ControlInfo& info() const;
    const std::string& name() const { return info().name; }  // inside the device, e.g. "leftStick/x"
    std::string path() const;                                  // e.g. "<Gamepad>/leftStick/x"
    ControlKind kind() const { return info().kind; }

    // The value with the device's dead zones applied (what actions see).
    InputValue read() const;
    // The value as last reported, before dead zones.
    InputValue readRaw() const;
    float readFloat() const { return read().asFloat(); }
    glm::vec2 readVector2() const { return read().asVector2(); }
    // How far it is actuated: |value| or the vector's length, after dead zones.
    float magnitude() const { return read().magnitude(); }
    // Actuated at least to the press point of the input settings.
    bool isPressed() const;

private:
    InputDevice* device_;
    int index_;
};

}  // namespace engine::input
