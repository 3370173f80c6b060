/*
 * Turns the readings of bound controls into an action's value and its started, performed and
 * cancelled callbacks. evaluate() runs a pass: it delivers a pending cancel, skips passes that
 * cannot change anything, and takes the most actuated binding from actuation(). evaluateValue() or
 * evaluateButton() then moves phase_ and calls listeners through fire(). A listener may disable
 * the action or destroy the collection, so the LifeFlag is checked after a callback before members
 * are touched again. The device filter in evaluate() relies on noteDevices() having run since the
 * controls were last resolved.
 */
#include "engine/input/input_action.h"

#include <algorithm>

#include "engine/input/action_collection.h"
#include "engine/input/input_control.h"
#include "engine/input/input_device.h"
#include "engine/input/input_system.h"

namespace engine::input {

const char* phaseName(ActionPhase phase) {
    switch (phase) {
        case ActionPhase::Disabled: return "disabled";
        case ActionPhase::Waiting: return "waiting";
        case ActionPhase::Started: return "started";
        case ActionPhase::Performed: return "performed";
        case ActionPhase::Cancelled: return "cancelled";
    }
    return "?";
}

InputDevice* ActionContext::device() const { return control ? &control->device() : nullptr; }

InputAction::InputAction(ActionMap& map, std::string name, ActionType type, ExpectedControl expected)
    : map_(&map), name_(std::move(name)), type_(type), expected_(expected) {
    value_ = reported_ = InputValue::zero(dims());
}

ActionCollection& InputAction::collection() const { return map_->collection(); }

bool InputAction::enabled() const { return map_->enabled(); }

// Any counts as one component here, but only for resting values; actuation() leaves the size of a
// live value alone for it.
std::uint8_t InputAction::dims() const {
    switch (expected_) {
        case ExpectedControl::Vector2: return 2;
        case ExpectedControl::Vector3: return 3;
        default: return 1;
    }
}

const InputControl* InputAction::activeControl() const {
    const bool active = phase_ == ActionPhase::Started || phase_ == ActionPhase::Performed;
    return active ? control_ : nullptr;
}

bool InputAction::wasPerformedThisUpdate() const {
    const InputSystem* s = collection().system();
    // performedUpdate_ starts at 0, so without the non-zero test an action that never performed
    // would match an update count of 0.
    return s && performedUpdate_ != 0 && performedUpdate_ == s->updateCount();
}

ActionEvent* InputAction::event(ActionPhase phase) {
    switch (phase) {
        case ActionPhase::Started: return &started;
        case ActionPhase::Performed: return &performed;
        case ActionPhase::Cancelled: return &cancelled;
        default: return nullptr;
    }
}

void InputAction::onEnabled() {
    settledStamp_ = 0;
    phase_ = ActionPhase::Waiting;
    value_ = reported_ = InputValue::zero(dims());
    // A cancel still owed from an earlier disable needs control_ for its context, so it is kept
    // until evaluate() has delivered it.
    if (!cancelPending_) control_ = nullptr;
    // Any actuation above 0 blocks the button, even one far below the press point. Value actions
    // are not blocked and start at their next evaluation if their control is held.
    blockedUntilRelease_ = type_ == ActionType::Button && actuation().magnitude > 0.0f;
}

void InputAction::onDisabled() {
    settledStamp_ = 0;
    // Only an action in progress owes its listeners a cancelled. control_ is deliberately left set
    // for that callback, while the value reads as rest at once.
    if (phase_ == ActionPhase::Started || phase_ == ActionPhase::Performed) cancelPending_ = true;
    phase_ = ActionPhase::Disabled;
    value_ = reported_ = InputValue::zero(dims());
    blockedUntilRelease_ = false;
}

void InputAction::noteDevices() {
    settledStamp_ = 0;
    deviceIds_.clear();
    auto note = [this](const std::vector<const InputControl*>& controls) {
        for (const InputControl* c : controls) deviceIds_.push_back(c->device().id());
    };
    for (const InputBinding& b : bindings_) {
        note(b.controls);
        for (const BindingPart& p : b.parts) note(p.controls);
    }
    // evaluate() searches this list with binary_search, so it must stay sorted. Ids 3, 1, 3 become
    // 1, 3.
    std::sort(deviceIds_.begin(), deviceIds_.end());
    deviceIds_.erase(std::unique(deviceIds_.begin(), deviceIds_.end()), deviceIds_.end());
}

// Drops every pointer to a control but keeps paths and overrides, so the bindings can be resolved
// again. A cancel still pending after this carries no control.
void InputAction::forgetControls() {
    settledStamp_ = 0;
    for (InputBinding& b : bindings_) {
        b.controls.clear();
        for (BindingPart& p : b.parts) p.controls.clear();
    }
    deviceIds_.clear();
    control_ = nullptr;
}

// The returned magnitude is measured before the binding's own processors run, so these shape the
// value but do not affect which binding wins. The processors of composite parts do count, since
// they act before the parts are combined.
InputAction::Actuation InputAction::evaluateBinding(const InputBinding& b) const {
    // Candidates replace the best on more actuation; on a tie the control already
    // driving the action keeps it, so two equal inputs do not flicker.
    auto better = [this](float magnitude, const InputControl* c, const Actuation& best) {
        if (magnitude > best.magnitude) return true;
        return magnitude == best.magnitude && magnitude > 0.0f && c == control_ && best.control != control_;
    };
    Actuation best;
    if (!b.isComposite()) {
        InputValue raw = InputValue::zero(dims());
        for (const InputControl* c : b.controls) {
            const InputValue v = c->read();
            if (better(v.magnitude(), c, best)) {
                best.magnitude = v.magnitude();
                best.control = c;
                raw = v;
            }
        }
        best.value = applyProcessors(b.processors, raw);
        return best;
    }
    // Composite: each part is its most actuated control; the part that moved most names the control.
    float parts[6] = {};
    Actuation strongest;
    // parts is indexed by the numeric value of CompositePart and has room for exactly its six
    // enumerators; adding one means enlarging the array.
    for (const BindingPart& p : b.parts) {
        for (const InputControl* c : p.controls) {
            const InputValue v = c->read();
            const float value = applyProcessors(p.processors, v).asFloat();
            auto& slot = parts[static_cast<int>(p.part)];
            // Slots start at 0, so a part whose processed value is negative counts as not held.
            slot = std::max(slot, value);
            // Ranks controls by their reading before the part's processors, unlike the slot above.
            if (better(v.magnitude(), c, strongest)) {
                strongest.magnitude = v.magnitude();
                strongest.control = c;
            }
        }
    }
    InputValue value;
    if (b.composite == CompositeKind::Axis) {
        const float neg = parts[static_cast<int>(CompositePart::Negative)];
        const float pos = parts[static_cast<int>(CompositePart::Positive)];
        // With the default limits, positive 1 and negative 0.25 give 0.75. If the positive side
        // wins, the same input gives 1, and if the negative side wins, -0.25.
        float x = b.params.maxValue * pos + b.params.minValue * neg;
        if (pos > 0.0f && neg > 0.0f && b.params.whichSideWins == WhichSideWins::Positive) x = b.params.maxValue * pos;
        if (pos > 0.0f && neg > 0.0f && b.params.whichSideWins == WhichSideWins::Negative) x = b.params.minValue * neg;
        value = InputValue::scalar(x);
    } else {
        glm::vec2 v(parts[static_cast<int>(CompositePart::Right)] - parts[static_cast<int>(CompositePart::Left)],
                    parts[static_cast<int>(CompositePart::Up)] - parts[static_cast<int>(CompositePart::Down)]);
        // Right and up fully held give (1, 1) with length 1.41, which becomes about (0.71, 0.71).
        // Shorter vectors such as (0.5, 0) pass unchanged, so partial actuation is kept.
        if (b.params.normalize && glm::length(v) > 1.0f) v = glm::normalize(v);
        value = InputValue::vector2(v);
    }
    best.magnitude = value.magnitude();
    // Opposite parts that cancel out leave magnitude 0. The binding then counts as at rest and
    // names no control, although keys are held.
    best.control = best.magnitude > 0.0f ? strongest.control : nullptr;
    best.value = applyProcessors(b.processors, value);
    return best;
}

InputAction::Actuation InputAction::actuation() const {
    Actuation best;
    best.value = InputValue::zero(dims());
    for (const InputBinding& b : bindings_) {
        const Actuation a = evaluateBinding(b);
        // On equal magnitudes the earlier binding wins, unless the later one holds the control
        // already driving the action.
        const bool keeps = a.magnitude == best.magnitude && a.control == control_ && best.control != control_;
        if (a.magnitude > best.magnitude || (a.magnitude > 0.0f && keeps)) best = a;
    }
    // Rest returns before the action's processors run, so they cannot lift a resting action off
    // zero. For an actuated one the magnitude stays as it was before them, and the phase decisions
    // use that magnitude.
    if (best.magnitude == 0.0f) return {InputValue::zero(dims()), 0.0f, nullptr};
    best.value = applyProcessors(processors_, best.value);
    if (expected_ != ExpectedControl::Any) best.value.dims = dims();
    return best;
}

// Callers set phase_ first and pass the same phase. True means they may go on: the collection
// lives, the action is enabled and no listener moved the phase. Disabling and re-enabling inside a
// callback leaves Waiting, which also stops the caller.
bool InputAction::fire(ActionPhase phase, const LifeFlag& alive) {
    const ActionPhase before = phase_;
    // Stamped before the listeners run, so wasPerformedThisUpdate() is already true inside the
    // performed callback.
    if (phase == ActionPhase::Performed)
        if (const InputSystem* s = collection().system()) performedUpdate_ = s->updateCount();
    const ActionContext context{this, phase, value_, control_};
    event(phase)->invoke(context);
    // A listener may have destroyed the collection (then `this` is gone) or disabled it.
    if (!alive.alive) return false;
    return enabled() && phase_ == before;
}

bool InputAction::cancel(const LifeFlag& alive) {
    // The value is reset before the callback, so listeners read rest, but control_ is cleared only
    // afterwards so that the context can name the released control.
    value_ = reported_ = InputValue::zero(dims());
    phase_ = ActionPhase::Cancelled;
    const bool go = fire(ActionPhase::Cancelled, alive);
    if (!alive.alive) return false;
    // A listener may have disabled the action; its Disabled phase must not be overwritten with
    // Waiting.
    if (phase_ == ActionPhase::Cancelled) phase_ = ActionPhase::Waiting;
    control_ = nullptr;
    return go;
}

// Readings 0.3, 0.5, 0.5, 0 on an action at rest give started and performed, then performed, then
// nothing, then cancelled.
bool InputAction::evaluateValue(const Actuation& a, const LifeFlag& alive) {
    const bool inProgress = phase_ == ActionPhase::Started || phase_ == ActionPhase::Performed;
    if (a.magnitude == 0.0f) return inProgress ? cancel(alive) : true;
    value_ = a.value;
    control_ = a.control;
    if (!inProgress) {
        phase_ = ActionPhase::Started;
        if (!fire(ActionPhase::Started, alive)) return false;
    } else if (value_ == reported_) {
        return true;
    }
    phase_ = ActionPhase::Performed;
    // Stored before the call, because afterwards the collection may be gone or a listener may have
    // reset the value by disabling the action.
    reported_ = value_;
    return fire(ActionPhase::Performed, alive);
}

bool InputAction::evaluateButton(const Actuation& a, const LifeFlag& alive) {
    if (blockedUntilRelease_) {
        // The pass that sees the release only lifts the block; a press must come in a later pass
        // to start the action.
        if (a.magnitude == 0.0f) blockedUntilRelease_ = false;
        return true;
    }
    const bool inProgress = phase_ == ActionPhase::Started || phase_ == ActionPhase::Performed;
    if (a.magnitude == 0.0f) return inProgress ? cancel(alive) : true;
    const InputSystem* system = collection().system();
    const float pressPoint = system ? system->settings().pressPoint : 0.5f;
    // With press point 0.5 and fraction 0.75 the release point is 0.375. A trigger at 0.6
    // performs, at 0.4 it stays performed, at 0.3 it falls back to Started without a callback, and
    // at 0.5 it performs again.
    const float releasePoint = pressPoint * (system ? system->settings().releaseFraction : 0.75f);
    value_ = a.value;
    control_ = a.control;
    if (!inProgress) {
        phase_ = ActionPhase::Started;
        if (!fire(ActionPhase::Started, alive)) return false;
    }
    if (phase_ == ActionPhase::Started && a.magnitude >= pressPoint) {
        phase_ = ActionPhase::Performed;
        return fire(ActionPhase::Performed, alive);
    }
    if (phase_ == ActionPhase::Performed && a.magnitude < releasePoint) phase_ = ActionPhase::Started;
    return true;
}

bool InputAction::evaluate(const InputDevice* changed, const LifeFlag& collectionAlive) {
    // Handled before the enabled check, since the action is usually still disabled when its cancel
    // is due. The flag is cleared first because the listener may destroy the collection.
    if (cancelPending_) {
        cancelPending_ = false;
        const ActionContext context{this, ActionPhase::Cancelled, InputValue::zero(dims()), control_};
        cancelled.invoke(context);
        if (!collectionAlive.alive) return false;
        if (phase_ != ActionPhase::Started && phase_ != ActionPhase::Performed) control_ = nullptr;
    }
    if (!enabled() || phase_ == ActionPhase::Disabled) return true;
    if (changed && !std::binary_search(deviceIds_.begin(), deviceIds_.end(), changed->id())) return true;
    // Set before the callbacks run: one that enables, disables or re-binds this
    // action clears it again, and the next pass reads the controls afresh.
    const InputSystem* system = collection().system();
    const std::uint64_t stamp = system ? system->stateStamp() : 0;
    // Stamp 0 never counts as settled, so an action without an input system is read on every pass
    // that gets this far.
    if (stamp != 0 && stamp == settledStamp_) return true;
    settledStamp_ = stamp;
    const Actuation a = actuation();
    if (type_ == ActionType::Value) evaluateValue(a, collectionAlive);
    else evaluateButton(a, collectionAlive);
    return collectionAlive.alive;
}

namespace {
BindingOverride* overrideOf(std::vector<InputBinding>& bindings, std::size_t binding, int part) {
    if (binding >= bindings.size()) return nullptr;
    InputBinding& b = bindings[binding];
    // A composite has no path of its own to override, so part -1 is refused for it.
    if (part < 0) return b.isComposite() ? nullptr : &b.override_;
    if (static_cast<std::size_t>(part) >= b.parts.size()) return nullptr;
    return &b.parts[static_cast<std::size_t>(part)].override_;
}
}  // namespace

bool InputAction::applyBindingOverride(std::size_t binding, int part, std::optional<ControlPath> path) {
    BindingOverride* o = overrideOf(bindings_, binding, part);
    if (!o) return false;
    // Active with an empty path means bound to nothing; while inactive, effectivePath() falls back
    // to the binding's own path.
    o->active = true;
    o->path = std::move(path);
    collection().invalidate();
    return true;
}

// Also succeeds, and invalidates the collection, when no override was active.
bool InputAction::removeBindingOverride(std::size_t binding, int part) {
    BindingOverride* o = overrideOf(bindings_, binding, part);
    if (!o) return false;
    *o = BindingOverride{};
    collection().invalidate();
    return true;
}

}  // namespace engine::input
