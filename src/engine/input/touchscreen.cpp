/*
 * Turns queued finger events into touch slots and copies those slots into the controls that
 * bindings read. An update starts with beginUpdate(), which ages the phases and frees lifted
 * slots; apply() then takes the events one at a time. Both finish with choosePrimary() and then
 * mirror(), in that order, because mirror() copies whichever slot primary_ names. A slot's number
 * equals its index in the touch and control arrays, and the code relies on that throughout.
 */
#include "engine/input/touchscreen.h"

#include <string>

#include "engine/core/log.h"
#include "engine/input/input_system.h"

namespace engine::input {

// The slot number has to survive the reset: mirror() and choosePrimary() use it as an array index,
// and a plain reset would turn every cleared slot into slot 0.
void Touchscreen::clearSlot(TouchControl& t) {
    const int slot = t.slot_;
    t = TouchControl();
    t.slot_ = slot;
}

Touchscreen::Touchscreen(InputSystem& system, int id, std::string displayName)
    : InputDevice(system, touchscreenLayout(), id, std::move(displayName)) {
    // Control indices are looked up by name once here, so mirror() needs no string work when it
    // runs after each event.
    auto controlsOf = [this](const std::string& base) {
        return SlotControls{layout().find(base + "/position"), layout().find(base + "/delta"),
                            layout().find(base + "/startPosition"), layout().find(base + "/press")};
    };
    for (int i = 0; i < kMaxTouches; ++i) {
        touches_[static_cast<std::size_t>(i)].slot_ = i;
        slotControls_[static_cast<std::size_t>(i)] = controlsOf("touch" + std::to_string(i));
    }
    primaryControls_ = controlsOf("primaryTouch");
}

// Only queues the event; no slot changes until apply() receives it.
void Touchscreen::queueTouch(InputEvent::Kind kind, int touchId, const glm::vec2& position) {
    InputEvent e;
    e.kind = kind;
    e.deviceId = id();
    e.touchId = touchId;
    e.value = InputValue::vector2(position);
    system().queue(e);
}

// Id 0 marks a free slot, so it is refused before the search. A touch that ended or was cancelled
// is still found until the next beginUpdate() clears it.
const TouchControl* Touchscreen::findTouch(int touchId) const {
    if (touchId == 0) return nullptr;
    for (const TouchControl& t : touches_)
        if (t.touchId_ == touchId && t.phase_ != TouchPhase::None) return &t;
    return nullptr;
}

// The cast is sound because this method is not const, so the slots it reaches are not const
// either.
TouchControl* Touchscreen::slotOf(int touchId) { return const_cast<TouchControl*>(findTouch(touchId)); }

std::vector<const TouchControl*> Touchscreen::touchesInProgress() const {
    std::vector<const TouchControl*> out;
    for (const TouchControl& t : touches_)
        if (t.isInProgress()) out.push_back(&t);
    return out;
}

int Touchscreen::touchCount() const {
    int n = 0;
    for (const TouchControl& t : touches_) n += t.isInProgress() ? 1 : 0;
    return n;
}

const TouchControl* Touchscreen::primaryTouch() const {
    return primary_ < 0 ? nullptr : &touches_[static_cast<std::size_t>(primary_)];
}

void Touchscreen::beginUpdate(std::uint64_t update) {
    InputDevice::beginUpdate(update);
    for (TouchControl& t : touches_) {
        t.delta_ = glm::vec2(0.0f);
        t.beganThisUpdate_ = false;
        // Began and Moved last one update, and a finger that sends nothing more reads as
        // Stationary. Ended and Cancelled also stay visible for one update before the slot is
        // freed.
        if (t.phase_ == TouchPhase::Began || t.phase_ == TouchPhase::Moved) t.phase_ = TouchPhase::Stationary;
        else if (t.phase_ == TouchPhase::Ended || t.phase_ == TouchPhase::Cancelled) clearSlot(t);
    }
    choosePrimary();
    mirror();
}

bool Touchscreen::apply(const InputEvent& event) {
    using Kind = InputEvent::Kind;
    if (event.kind == Kind::ControlValue || event.kind == Kind::MouseMoveTo || event.kind == Kind::MouseMoveBy)
        return InputDevice::apply(event);
    const glm::vec2 at = event.value.asVector2();
    TouchControl* t = slotOf(event.touchId);
    if (t && !t->isInProgress()) t = nullptr;  // an id lifted this update may come down again
    switch (event.kind) {
        case Kind::TouchBegin: {
            if (event.touchId == 0) return false;
            if (t) break;  // a repeated "down" of a finger already down moves it
            for (TouchControl& free : touches_) {
                // A slot whose finger lifted during this update is not free yet, so its final
                // state is not overwritten by a new finger.
                if (free.phase_ != TouchPhase::None) continue;
                free.touchId_ = event.touchId;
                free.phase_ = TouchPhase::Began;
                free.position_ = free.startPosition_ = at;
                free.delta_ = glm::vec2(0.0f);
                free.order_ = nextOrder_++;
                free.beganThisUpdate_ = true;
                choosePrimary();
                mirror();
                return true;
            }
            // Logged once per device; warnedFull_ is not set back, even by resetState().
            if (!warnedFull_) log::warning(str("Input: more than ", kMaxTouches, " touches at once; extra fingers are ignored"));
            warnedFull_ = true;
            return false;
        }
        case Kind::TouchMove:
        case Kind::TouchEnd:
        case Kind::TouchCancel:
            break;
        default:
            return false;
    }
    if (!t) return false;  // events of fingers we never saw come down
    // A cancel is queued with a zero position, which must not be taken as a jump to the corner.
    if (event.kind != Kind::TouchCancel) {
        // Sums all movement within the update, and must run before the position is replaced. From
        // (10, 10) to (14, 10) and then (20, 12) adds (4, 0) and (6, 2), giving (10, 2).
        t->delta_ += at - t->position_;
        t->position_ = at;
    }
    // A finger that comes down and moves in the same update stays Began, so the start is not
    // hidden by the move. If it also lifts, the phase becomes Ended but beganThisUpdate_ still
    // tells that it started.
    if (event.kind == Kind::TouchEnd) t->phase_ = TouchPhase::Ended;
    else if (event.kind == Kind::TouchCancel) t->phase_ = TouchPhase::Cancelled;
    else if (t->phase_ != TouchPhase::Began) t->phase_ = TouchPhase::Moved;
    choosePrimary();
    mirror();
    return true;
}

void Touchscreen::resetState() {
    InputDevice::resetState();
    for (TouchControl& t : touches_) clearSlot(t);
    primary_ = -1;
}

// Keeps the current primary while it is down, otherwise takes the lowest order_. With orders 4, 2
// and 3 in slots 0 to 2, slot 1 is chosen; when it lifts, slot 2 takes over at once.
void Touchscreen::choosePrimary() {
    if (primary_ >= 0 && touches_[static_cast<std::size_t>(primary_)].isInProgress()) return;
    int oldest = -1;
    for (const TouchControl& t : touches_)
        if (t.isInProgress() && (oldest < 0 || t.order_ < touches_[static_cast<std::size_t>(oldest)].order_))
            oldest = t.slot_;
    // With no finger down the primary stays on the one just lifted, so its release is seen.
    if (oldest >= 0 || (primary_ >= 0 && touches_[static_cast<std::size_t>(primary_)].phase_ == TouchPhase::None))
        primary_ = oldest;
}

void Touchscreen::mirror() {
    auto write = [this](const SlotControls& c, const TouchControl& t) {
        writeControl(c.position, InputValue::vector2(t.position_));
        writeControl(c.delta, InputValue::vector2(t.delta_));
        writeControl(c.startPosition, InputValue::vector2(t.startPosition_));
        writeControl(c.press, InputValue::scalar(t.isInProgress() ? 1.0f : 0.0f));
    };
    // Runs after each applied event, so a tap that begins and ends within one update writes press
    // as 1 and then 0.
    for (const TouchControl& t : touches_) write(slotControls_[static_cast<std::size_t>(t.slot_)], t);
    if (primary_ >= 0) {
        write(primaryControls_, touches_[static_cast<std::size_t>(primary_)]);
    } else {  // no finger: the pointer rests where it was last
        writeControl(primaryControls_.delta, InputValue::vector2(glm::vec2(0.0f)));
        writeControl(primaryControls_.press, InputValue::scalar(0.0f));
    }
}

}  // namespace engine::input
