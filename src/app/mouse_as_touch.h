#pragma once
// On a desktop playing as a phone (--mobile) the mouse stands in for one
// finger: the left button down touches the touch screen and the widgets under
// it, moving drags the finger and the button up lifts it. Both see the same
// finger id, as they do for a real finger.

#include <glm/glm.hpp>

union SDL_Event;

namespace engine {
class PointerInput;
namespace input {
class Touchscreen;
}
}  // namespace engine

namespace app {

class MouseAsTouch {
public:
    MouseAsTouch(engine::input::Touchscreen& screen, engine::PointerInput& pointer) : screen_(&screen), pointer_(&pointer) {}

    // Positions in drawing-surface pixels, origin bottom left.
    void press(const glm::vec2& at);
    void move(const glm::vec2& at);
    void release(const glm::vec2& at);
    bool down() const { return down_; }

    // A window's mouse event (window coordinates, origin top left); true when it was the mouse's.
    bool handle(const SDL_Event& e, glm::ivec2 windowSize, glm::ivec2 drawableSize);

    static constexpr int kFingerId = 1;

private:
    engine::input::Touchscreen* screen_;
    engine::PointerInput* pointer_;
    bool down_ = false;
};

}  // namespace app
