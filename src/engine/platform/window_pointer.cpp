/*
 * Turns one SDL event into at most one call on PointerInput. Mouse and finger positions need
 * different conversions, because SDL gives the mouse in window coordinates and fingers as
 * fractions of the window. Nothing is kept between calls, so the caller must pass the current
 * sizes each time.
 */
#include "engine/platform/window_pointer.h"

#include <SDL.h>

#include "engine/ui/pointer_input.h"

namespace engine::platform {

namespace {
// Buttons other than right and middle count as left, side buttons included.
PointerButton buttonOf(Uint8 b) {
    if (b == SDL_BUTTON_RIGHT) return PointerButton::Right;
    if (b == SDL_BUTTON_MIDDLE) return PointerButton::Middle;
    return PointerButton::Left;
}
}  // namespace

void feedPointer(PointerInput& pointer, const SDL_Event& e, glm::ivec2 windowSize, glm::ivec2 drawableSize) {
    // The window size is raised to at least 1 on each axis so that a zero size cannot cause a
    // division by zero.
    const glm::vec2 scale = glm::vec2(drawableSize) / glm::vec2(glm::max(windowSize, glm::ivec2(1)));
    const float height = static_cast<float>(drawableSize.y);
    // With an 800x600 window on a 1600x1200 surface the scale is 2, so the mouse at (100, 50)
    // becomes (200, 1100).
    auto fromWindow = [&](int x, int y) { return glm::vec2(static_cast<float>(x) * scale.x, height - static_cast<float>(y) * scale.y); };
    // On that same surface a finger at (0.25, 0.25) becomes (400, 900).
    auto fromTouch = [&](float x, float y) { return glm::vec2(x * static_cast<float>(drawableSize.x), height - y * height); };
    // Finger ids are 64-bit; widgets only need them to be distinct and >= 0.
    auto touchId = [](SDL_FingerID id) { return static_cast<int>(static_cast<std::uint64_t>(id) & 0x7fffffffu); };
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) pointer.move(kMousePointer, fromWindow(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID) pointer.press(kMousePointer, fromWindow(e.button.x, e.button.y), buttonOf(e.button.button));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID) pointer.release(kMousePointer, fromWindow(e.button.x, e.button.y), buttonOf(e.button.button));
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) pointer.leave(kMousePointer);
            break;
        case SDL_FINGERDOWN: pointer.press(touchId(e.tfinger.fingerId), fromTouch(e.tfinger.x, e.tfinger.y)); break;
        case SDL_FINGERMOTION: pointer.move(touchId(e.tfinger.fingerId), fromTouch(e.tfinger.x, e.tfinger.y)); break;
        case SDL_FINGERUP: pointer.release(touchId(e.tfinger.fingerId), fromTouch(e.tfinger.x, e.tfinger.y)); break;
        default: break;
    }
}

}  // namespace engine::platform
