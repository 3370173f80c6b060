/*
 * Ties a widget's enabled state to its hold on a shared virtual device: acquire parses the path
 * and stores the device with the control's index, and release undoes that. Without an input system
 * or a valid path, acquire logs an error and the widget holds nothing, so send drops its values.
 * Enabling again or setting a new path while enabled makes another attempt.
 */
#include "engine/input/on_screen_control.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/control_path.h"
#include "engine/input/input_device.h"
#include "engine/input/input_system.h"

namespace engine::input {

void OnScreenControl::setControlPathInternal(const std::string& path) {
    controlPath_ = path;
    refreshControl();
}

void OnScreenControl::refreshControl() {
    // While enabled the new path takes effect at once, also after a bad or empty one.
    if (!device_ && !isActiveAndEnabled()) return;
    // acquire returns at once while a device is held, so without this release the new path would
    // be ignored.
    release();
    if (isActiveAndEnabled()) acquire();
}

const InputControl* OnScreenControl::control() const {
    // device_ is a plain pointer into the input system; the shared flag stays readable after the
    // system is gone.
    const bool held = device_ && systemAlive_ && systemAlive_->alive;
    return held ? &device_->control(control_) : nullptr;
}

void OnScreenControl::onEnable() { acquire(); }
void OnScreenControl::onDisable() { release(); }

void OnScreenControl::acquire() {
    if (device_) return;
    InputSystem* system = InputSystem::current();
    if (!system) {
        log::error(str("[", object().name(), "] on-screen control without an input system"));
        return;
    }
    std::string problem;
    const std::string path = controlPathInternal();
    const auto parsed = parseControlPath(path, &problem);
    if (!parsed) {
        log::error(str("[", object().name(), "] on-screen control: ", problem));
        return;
    }
    system_ = system;
    systemAlive_ = system->lifeFlag();
    device_ = &system->acquireVirtualDevice(*parsed->layout);
    control_ = parsed->control;
}

void OnScreenControl::release() {
    if (!device_) return;
    if (systemAlive_ && systemAlive_->alive) {
        // Rest first, so a device still held by other widgets does not keep this value.
        device_->queueValue(control_, InputValue::zero(device_->control(control_).info().dims()));
        system_->releaseVirtualDevice(*device_);
    }
    device_ = nullptr;
    control_ = -1;
    system_ = nullptr;
    systemAlive_.reset();
}

void OnScreenControl::send(const InputValue& value) {
    if (!control()) return;
    device_->queueValue(control_, value);
}

}  // namespace engine::input
