#pragma once
// Raw pointer activity (mouse and touches) waiting for the widget layer. The
// window feeds it from platform events; tests and scripted runs inject the
// same calls. Events keep their order, so a press and release queued in one
// frame still make a click.

#include <map>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/pointer_event.h"

namespace engine {

struct RawPointerEvent {
    enum class Kind { Move, Press, Release, Leave };
    Kind kind = Kind::Move;
    int pointerId = kMousePointer;
    glm::vec2 position{0.0f};  // screen pixels, origin bottom left
    PointerButton button = PointerButton::Left;
};

class PointerInput {
public:
    void move(int pointerId, const glm::vec2& position);
    void press(int pointerId, const glm::vec2& position, PointerButton button = PointerButton::Left);
    void release(int pointerId, const glm::vec2& position, PointerButton button = PointerButton::Left);
    // The pointer is gone: a touch lifted off without a release, or the mouse left the window.
    void leave(int pointerId);

    // Latest known position and button state.
    std::optional<glm::vec2> position(int pointerId) const;
    bool isDown(int pointerId, PointerButton button = PointerButton::Left) const;

    // Hands over the queued events, oldest first.
    std::vector<RawPointerEvent> takeEvents();
    bool hasEvents() const { return !queue_.empty(); }
    void clear();

private:
    struct State {
        glm::vec2 position{0.0f};
        unsigned buttons = 0;
    };
    std::map<int, State> pointers_;
    std::vector<RawPointerEvent> queue_;
};

// The process-wide pointer input that the window feeds.
PointerInput& pointerInput();

}  // namespace engine
