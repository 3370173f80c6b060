/*
 * Keeps the latest position and held buttons of each pointer by id, and beside them a queue of raw
 * events in call order. Each feeding call updates both at once, so position() and isDown() already
 * show the newest state while the queued events still wait for takeEvents().
 */
#include "engine/ui/pointer_input.h"

namespace engine {

namespace {
// One bit per button, from its place in the enum: Left is 1, Right 2, Middle 4.
unsigned bit(PointerButton b) { return 1u << static_cast<unsigned>(b); }
}  // namespace

void PointerInput::move(int id, const glm::vec2& p) {
    pointers_[id].position = p;
    queue_.push_back({RawPointerEvent::Kind::Move, id, p, PointerButton::Left});
}

void PointerInput::press(int id, const glm::vec2& p, PointerButton button) {
    State& s = pointers_[id];
    s.position = p;
    s.buttons |= bit(button);
    queue_.push_back({RawPointerEvent::Kind::Press, id, p, button});
}

void PointerInput::release(int id, const glm::vec2& p, PointerButton button) {
    State& s = pointers_[id];
    s.position = p;
    s.buttons &= ~bit(button);
    queue_.push_back({RawPointerEvent::Kind::Release, id, p, button});
}

// The position is read before the entry is erased, so the event still carries the last known
// place; an unknown pointer reports (0, 0).
void PointerInput::leave(int id) {
    auto it = pointers_.find(id);
    const glm::vec2 p = it != pointers_.end() ? it->second.position : glm::vec2(0.0f);
    if (it != pointers_.end()) pointers_.erase(it);
    queue_.push_back({RawPointerEvent::Kind::Leave, id, p, PointerButton::Left});
}

std::optional<glm::vec2> PointerInput::position(int id) const {
    auto it = pointers_.find(id);
    return it == pointers_.end() ? std::nullopt : std::optional<glm::vec2>(it->second.position);
}

bool PointerInput::isDown(int id, PointerButton button) const {
    auto it = pointers_.find(id);
    return it != pointers_.end() && (it->second.buttons & bit(button)) != 0;
}

std::vector<RawPointerEvent> PointerInput::takeEvents() {
    std::vector<RawPointerEvent> out;
    // The swap empties the queue, so each event is handed over once.
    out.swap(queue_);
    return out;
}

void PointerInput::clear() {
    pointers_.clear();
    queue_.clear();
}

PointerInput& pointerInput() {
    static PointerInput p;
    return p;
}

}  // namespace engine
