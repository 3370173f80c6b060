#pragma once
// Base of on-screen widgets that act as device controls (a touch button at
// "<Gamepad>/buttonSouth", a steering wheel at "<Gamepad>/leftStick/x"). While
// enabled, the widget holds a virtual device of its path's kind, shared with the
// other on-screen controls of that kind, and writes values into its control;
// actions bound to that path read it like hardware, from the next input update.
// Disabling sends the control's rest value and lets the device go.
//
// Derived widgets that override onEnable / onDisable must call these versions.

#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/input/input_value.h"

namespace engine::input {

class InputControl;
class InputDevice;
class InputSystem;

class OnScreenControl : public Component {
public:
    // The control path this widget drives; widgets that keep it in a field of
    // their own override both.
    virtual std::string controlPathInternal() const { return controlPath_; }
    virtual void setControlPathInternal(const std::string& path);

    // Writes `value` into the control as if its device had reported it. Ignored
    // while the widget holds no control (disabled, or a bad path).
    void sendValueToControl(float value) { send(InputValue::scalar(value)); }
    void sendValueToControl(const glm::vec2& value) { send(InputValue::vector2(value)); }

    // The control held now; nullptr while disabled or when the path is bad.
    const InputControl* control() const;

    void onEnable() override;
    void onDisable() override;

protected:
    // Re-reads the path (call after changing the field behind controlPathInternal while enabled).
    void refreshControl();

private:
    void send(const InputValue& value);
    void acquire();
    void release();

    std::string controlPath_;
    InputSystem* system_ = nullptr;
    std::shared_ptr<LifeFlag> systemAlive_;
    InputDevice* device_ = nullptr;
    int control_ = -1;
};

}  // namespace engine::input
