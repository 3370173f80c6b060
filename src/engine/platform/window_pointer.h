#pragma once
// Feeds the widget pointer from platform mouse and touch events, converting
// window coordinates (origin top left) to drawing-surface pixels (origin
// bottom left). Mouse events that the platform synthesises from touches are
// skipped, so a finger is never counted twice.

#include <glm/glm.hpp>

union SDL_Event;

namespace engine {
class PointerInput;
}

namespace engine::platform {

// windowSize: the window in its own coordinates; drawableSize: in pixels.
void feedPointer(PointerInput& pointer, const SDL_Event& e, glm::ivec2 windowSize, glm::ivec2 drawableSize);

}  // namespace engine::platform
