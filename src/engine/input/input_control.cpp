/*
 * Computes a control's value from its device's flat float state on each call and caches nothing. A
 * control reads slots itself or derives its value from a parent control, so a read may climb
 * through parents before it reaches slots. Dead zones are applied only where slots are read, and
 * derived controls take the parent's conditioned result.
 */
#include "engine/input/input_control.h"

#include <algorithm>

#include "engine/input/input_device.h"
#include "engine/input/input_settings.h"

namespace engine::input {

const ControlInfo& InputControl::info() const {
    return device_->layout().controls()[static_cast<std::size_t>(index_)];
}

std::string InputControl::path() const { return "<" + device_->layoutName() + ">/" + name(); }

InputValue InputControl::readRaw() const {
    const ControlInfo& s = info();
    switch (s.source) {
        case ControlSource::Slots: {
            InputValue r = InputValue::zero(s.dims());
            for (int d = 0; d < s.dims(); ++d) r.v[d] = device_->slot(s.slots[static_cast<std::size_t>(d)]);
            return r;
        }
        case ControlSource::Component:
            return InputValue::scalar(s.sign * device_->control(s.parent).readRaw().v[s.component]);
        case ControlSource::PositivePart:
            // With the parent's component at -0.6, a sign of -1 gives 0.6 and a sign of 1 gives 0,
            // so two opposite directions are not actuated together.
            return InputValue::scalar(std::max(0.0f, s.sign * device_->control(s.parent).readRaw().v[s.component]));
        case ControlSource::DigitalVector:
            // Slot order is +y, -y, -x, +x, the same order writeState fills. Opposite slots both
            // at 1 cancel to 0.
            return InputValue::vector2({device_->slot(s.slots[3]) - device_->slot(s.slots[2]),
                                        device_->slot(s.slots[0]) - device_->slot(s.slots[1])});
    }
    return {};
}

InputValue InputControl::read() const {
    const ControlInfo& s = info();
    switch (s.source) {
        case ControlSource::Slots: {
            InputValue r = readRaw();
            if (!device_->conditioned()) return r;
            const InputSettings& cfg = device_->settings();
            // A trigger at 0.5 with the default band of 0.125 to 0.925 reads 0.375 / 0.8, about
            // 0.47.
            if (s.deadZone == DeadZone::Trigger)
                r.v.x = axisDeadZone(r.v.x, cfg.triggerDeadZoneMin, cfg.triggerDeadZoneMax);
            else if (s.deadZone == DeadZone::Stick)
                r = InputValue::vector2(radialDeadZone(r.asVector2(), cfg.stickDeadZoneMin, cfg.stickDeadZoneMax));
            return r;
        }
        // Axes and directions of a stick follow the conditioned stick, so they agree with it.
        case ControlSource::Component:
            return InputValue::scalar(s.sign * device_->control(s.parent).read().v[s.component]);
        case ControlSource::PositivePart:
            return InputValue::scalar(std::max(0.0f, s.sign * device_->control(s.parent).read().v[s.component]));
        case ControlSource::DigitalVector:
            return readRaw();
    }
    return {};
}

bool InputControl::isPressed() const { return magnitude() >= device_->settings().pressPoint; }

}  // namespace engine::input
