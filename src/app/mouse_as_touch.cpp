/*
 * Translates left-button mouse events into one finger, reported to both the touch screen and the
 * widget pointer. The down flag keeps each touch a matched begin and end, whatever order events
 * arrive in.
 */
#include "app/mouse_as_touch.h"

#include <SDL.h>

#include "engine/input/touchscreen.h"
#include "engine/ui/pointer_input.h"

namespace app {

void MouseAsTouch::press(const glm::vec2& at) {
    // A second press without a release would begin the same finger twice.
    if (down_) return;
    down_ = true;
    screen_->queueTouchBegin(kFingerId, at);
    pointer_->press(kFingerId, at);
}

void MouseAsTouch::move(const glm::vec2& at) {
    if (!down_) return;  // a finger is only somewhere while it touches
    screen_->queueTouchMove(kFingerId, at);
    pointer_->move(kFingerId, at);
}

void MouseAsTouch::release(const glm::vec2& at) {
    if (!down_) return;
    down_ = false;
    screen_->queueTouchEnd(kFingerId, at);
    pointer_->release(kFingerId, at);
    pointer_->leave(kFingerId);  // a lifted finger hovers over nothing
}

bool MouseAsTouch::handle(const SDL_Event& e, glm::ivec2 windowSize, glm::ivec2 drawableSize) {
    // Window and surface sizes differ on high-density displays. With an 800x600 window on a
    // 1600x1200 surface, (100, 50) becomes (200, 1100). The minimum of 1 avoids dividing by zero.
    const glm::vec2 scale = glm::vec2(drawableSize) / glm::vec2(glm::max(windowSize, glm::ivec2(1)));
    auto at = [&](int x, int y) {
        return glm::vec2(static_cast<float>(x) * scale.x, static_cast<float>(drawableSize.y) - static_cast<float>(y) * scale.y);
    };
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // SDL gives this id to mouse events it makes from real touches; they are left alone
            // here.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            move(at(e.motion.x, e.motion.y));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            if (e.type == SDL_MOUSEBUTTONDOWN) press(at(e.button.x, e.button.y));
            else release(at(e.button.x, e.button.y));
            return true;
        default:
            return false;
    }
}

}  // namespace app
