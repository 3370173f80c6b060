// Constructors and small overrides of the keyboard, mouse, gamepad and accelerometer.

#include "engine/input/accelerometer.h"
#include "engine/input/gamepad.h"
#include "engine/input/input_system.h"
#include "engine/input/keyboard.h"
#include "engine/input/mouse.h"
#include "engine/input/standard_layouts.h"

namespace engine::input {

// Builds the four input devices on their standard layouts and gives the mouse and the
// accelerometer their own event handling. Constructors look controls up by name once, so later
// reads and writes go by the stored result. Mouse moves are queued as events of two special kinds,
// which Mouse::apply() later turns into writes of both position and delta. Other mouse events go
// on to InputDevice::apply().
Keyboard::Keyboard(InputSystem& system, int id, std::string displayName)
    : InputDevice(system, keyboardLayout(), id, std::move(displayName)) {}

Mouse::Mouse(InputSystem& system, int id, std::string displayName)
    : InputDevice(system, mouseLayout(), id, std::move(displayName)),
      position_(layout().find("position")),
      delta_(layout().find("delta")),
      scroll_(layout().find("scroll")),
      left_(layout().find("leftButton")),
      right_(layout().find("rightButton")),
      middle_(layout().find("middleButton")) {}

void Mouse::queueMoveTo(const glm::vec2& position) {
    InputEvent e;
    e.kind = InputEvent::Kind::MouseMoveTo;
    e.deviceId = id();
    e.value = InputValue::vector2(position);
    system().queue(e);
}

void Mouse::queueMoveBy(const glm::vec2& delta) {
    InputEvent e;
    e.kind = InputEvent::Kind::MouseMoveBy;
    e.deviceId = id();
    e.value = InputValue::vector2(delta);
    system().queue(e);
}

void Mouse::queueScroll(const glm::vec2& steps) { queueValue(scroll_, InputValue::vector2(steps)); }

// An absolute and a relative move end in the same two writes: from (100, 50), a move to (110, 45)
// and a move by (10, -5) both give position (110, 45) and delta (10, -5).
bool Mouse::apply(const InputEvent& event) {
    const bool to = event.kind == InputEvent::Kind::MouseMoveTo;
    if (!to && event.kind != InputEvent::Kind::MouseMoveBy) return InputDevice::apply(event);
    // Read before the write below; afterwards an absolute move would compute a step of zero.
    const glm::vec2 from = control(position_).readRaw().asVector2();
    const glm::vec2 step = to ? event.value.asVector2() - from : event.value.asVector2();
    const bool moved = writeControl(position_, InputValue::vector2(from + step));
    // The delta write stands left of || so that it runs even when the position has already
    // changed.
    return writeControl(delta_, InputValue::vector2(step), true) || moved;
}

Gamepad::Gamepad(InputSystem& system, int id, std::string displayName, std::string hardwareId)
    : InputDevice(system, gamepadLayout(), id, std::move(displayName)),
      hardwareId_(std::move(hardwareId)),
      leftStick_(layout().find("leftStick")),
      rightStick_(layout().find("rightStick")),
      leftTrigger_(layout().find("leftTrigger")),
      rightTrigger_(layout().find("rightTrigger")) {}

Accelerometer::Accelerometer(InputSystem& system, int id, std::string displayName)
    : InputDevice(system, accelerometerLayout(), id, std::move(displayName)),
      acceleration_(layout().find("acceleration")) {}

void Accelerometer::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) resetState();
}

// While disabled, the short circuit drops the event before the base class sees it and returns
// false.
bool Accelerometer::apply(const InputEvent& event) { return enabled_ && InputDevice::apply(event); }

}  // namespace engine::input
