/*
 * Keeps a device's state as one flat float array sized by its layout, and writes reported values
 * into it. Feeds only queue events; the system's update later calls beginUpdate and then apply,
 * which writes through writeControl. A write to a derived control becomes a write to its parent
 * until slots are reached, the reverse of how InputControl reads. Changes are reported to the
 * system, whose state stamp tells pollers that a read may differ.
 */
#include "engine/input/input_device.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input_settings.h"
#include "engine/input/input_system.h"

namespace engine::input {

InputDevice::InputDevice(InputSystem& system, const DeviceLayout& layout, int id, std::string displayName)
    : system_(&system),
      layout_(&layout),
      id_(id),
      displayName_(std::move(displayName)),
      state_(static_cast<std::size_t>(layout.slotCount()), 0.0f) {
    // A control's position here equals its layout index, which control() and findControl rely on.
    // The vector is not grown afterwards, so pointers to its elements stay valid as long as the
    // device.
    controls_.reserve(layout.controls().size());
    for (int i = 0; i < static_cast<int>(layout.controls().size()); ++i) controls_.emplace_back(*this, i);
}

const InputSettings& InputDevice::settings() const { return system_->settings(); }

const InputControl* InputDevice::findControl(std::string_view path) const {
    const int i = layout_->find(path);
    return i < 0 ? nullptr : &controls_[static_cast<std::size_t>(i)];
}

// True means the control was found, not that the value will be applied: a full queue drops it, and
// update() skips it if the device has disconnected by then.
bool InputDevice::queueValue(std::string_view controlPath, const InputValue& value) {
    const int i = layout_->find(controlPath);
    if (i < 0) {
        log::warning(str("Input: <", layoutName(), "> has no control \"", controlPath, "\"; value dropped"));
        return false;
    }
    queueValue(i, value);
    return true;
}

void InputDevice::queueValue(int control, const InputValue& value) {
    InputEvent e;
    e.kind = InputEvent::Kind::ControlValue;
    e.deviceId = id_;
    e.control = control;
    e.value = value;
    system_->queue(e);
}

// Climbs to the root because the flag may sit on a parent: a part of a motion control must add up
// as its parent does.
bool InputDevice::accumulates(int index) const {
    for (int i = index; i >= 0; i = layout_->controls()[static_cast<std::size_t>(i)].parent)
        if (layout_->controls()[static_cast<std::size_t>(i)].accumulates) return true;
    return false;
}

void InputDevice::beginUpdate(std::uint64_t update) {
    update_ = update;
    bool changed = false;
    for (const int slot : layout_->accumulatingSlots()) {
        float& slotValue = state_[static_cast<std::size_t>(slot)];
        changed = changed || slotValue != 0.0f;
        slotValue = 0.0f;
    }
    // Only the stamp moves here; actions see the fall to zero in a later evaluation of the same
    // update.
    if (changed) system_->noteStateChange();
}

bool InputDevice::apply(const InputEvent& event) {
    if (event.kind != InputEvent::Kind::ControlValue) return false;
    if (event.control < 0 || event.control >= static_cast<int>(controls_.size())) return false;
    return writeControl(event.control, event.value, accumulates(event.control));
}

void InputDevice::resetState() {
    std::fill(state_.begin(), state_.end(), 0.0f);
    system_->noteStateChange();
}

bool InputDevice::writeControl(int index, const InputValue& value) { return writeControl(index, value, false); }

bool InputDevice::writeControl(int index, const InputValue& in, bool add) {
    // Noted here and not in writeState, which calls itself for derived controls, so one write
    // counts as one change.
    const bool changed = writeState(index, in, add);
    if (changed) system_->noteStateChange();
    return changed;
}

bool InputDevice::writeState(int index, const InputValue& in, bool add) {
    InputValue value = in;
    // A NaN in an adding slot would survive each later sum, and it compares unequal to itself, so
    // each write would look like a change.
    for (int d = 0; d < 3; ++d)
        if (!std::isfinite(value.v[d])) value.v[d] = 0.0f;  // a bad feed must not poison the state
    const ControlInfo& s = layout_->controls()[static_cast<std::size_t>(index)];
    switch (s.source) {
        case ControlSource::Slots: {
            bool changed = false;
            for (int d = 0; d < s.dims(); ++d) {
                float& slotValue = state_[static_cast<std::size_t>(s.slots[static_cast<std::size_t>(d)])];
                const float next = add ? slotValue + value.v[d] : value.v[d];
                changed = changed || next != slotValue;
                slotValue = next;
            }
            return changed;
        }
        case ControlSource::Component: {
            // Starts from the raw parent value; the conditioned one would bake the dead zone into
            // the stored state.
            InputValue p = control(s.parent).readRaw();
            const float x = s.sign * value.v.x;
            p.v[s.component] = add ? p.v[s.component] + x : x;
            // The sum is already in p, so the parent is set, not added to. With 5 stored and 2
            // arriving, p holds 7; adding again would store 12.
            return writeState(s.parent, p, false);
        }
        case ControlSource::PositivePart: {
            InputValue p = control(s.parent).readRaw();
            float& c = p.v[s.component];
            // With sign -1, a value of 0.4 stores -0.4. A later 0 for that direction clears it,
            // while a 0 for the opposite direction (sign 1) leaves -0.4 in place.
            if (value.v.x > 0.0f) c = add ? c + s.sign * value.v.x : s.sign * value.v.x;
            else if (s.sign * c > 0.0f) c = 0.0f;  // releasing one direction leaves the other alone
            return writeState(s.parent, p, false);
        }
        case ControlSource::DigitalVector: {
            // Splits the vector into four non-negative slots and ignores `add`: (-1, 1) sets the
            // +y and -x slots to 1 and the other two to 0.
            const float parts[4] = {std::max(0.0f, value.v.y), std::max(0.0f, -value.v.y), std::max(0.0f, -value.v.x),
                                    std::max(0.0f, value.v.x)};
            bool changed = false;
            for (int i = 0; i < 4; ++i) {
                float& slotValue = state_[static_cast<std::size_t>(s.slots[static_cast<std::size_t>(i)])];
                changed = changed || slotValue != parts[i];
                slotValue = parts[i];
            }
            return changed;
        }
    }
    return false;
}

}  // namespace engine::input
