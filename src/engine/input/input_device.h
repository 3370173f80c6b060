#pragma once
// Base of every input device: its layout, identity, connection state and the
// float state its controls read. Devices are created and owned by the
// InputSystem; a disconnected device stays known (at rest) so references held by
// game code stay valid and a pad that comes back is the same device again.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/input/device_layout.h"
#include "engine/input/input_control.h"
#include "engine/input/input_event.h"

namespace engine::input {

class InputSystem;
struct InputSettings;

class InputDevice : public Lifetime {
public:
    ~InputDevice() override = default;
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    int id() const { return id_; }  // unique within the input system, never reused
    const DeviceLayout& layout() const { return *layout_; }
    const std::string& layoutName() const { return layout_->name(); }  // "Gamepad", "Keyboard", ...
    const std::string& displayName() const { return displayName_; }    // e.g. the pad's product name
    bool connected() const { return connected_; }
    // Fed by on-screen controls rather than hardware; no dead zones apply.
    bool isVirtual() const { return virtual_; }
    InputSystem& system() const { return *system_; }

    std::span<const InputControl> controls() const { return controls_; }
    const InputControl& control(int index) const { return controls_[static_cast<std::size_t>(index)]; }
    // The control at `path` inside this device ("leftStick/x", case-insensitive); nullptr when missing.
    const InputControl* findControl(std::string_view path) const;

    // Queues a new value for a control, applied at the next input update (motion
    // controls add it to what this update already collected). False, with a
    // warning, for a control this device does not have.
    bool queueValue(std::string_view controlPath, const InputValue& value);
    bool queueValue(std::string_view controlPath, float value) { return queueValue(controlPath, InputValue::scalar(value)); }
    void queueValue(int control, const InputValue& value);

    // State access for controls.
    float slot(int index) const { return state_[static_cast<std::size_t>(index)]; }
    const InputSettings& settings() const;
    // Dead zones apply (physical devices).
    bool conditioned() const { return !virtual_; }

protected:
    InputDevice(InputSystem& system, const DeviceLayout& layout, int id, std::string displayName);

    // Start of an input update: motion controls fall back to 0, without firing anything.
    virtual void beginUpdate(std::uint64_t update);
    // Applies one queued event; true when the state changed.
    virtual bool apply(const InputEvent& event);
    // Back to rest (on disconnect).
    virtual void resetState();
    // Writes a control (adding for motion controls); true when the state changed.
    bool writeControl(int index, const InputValue& value);
    bool writeControl(int index, const InputValue& value, bool add);
    std::uint64_t currentUpdate() const { return update_; }

private:
    friend class InputSystem;
    bool accumulates(int index) const;
    bool writeState(int index, const InputValue& value, bool add);

    InputSystem* system_;
    const DeviceLayout* layout_;
    int id_;
    std::string displayName_;
    bool connected_ = true;
    bool virtual_ = false;
    std::uint64_t update_ = 0;
    std::vector<float> state_;
    std::vector<InputControl> controls_;
};

}  // namespace engine::input
