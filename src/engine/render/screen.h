#pragma once
// The size of the drawing surface in pixels. The window sets it whenever it
// changes; headless runs keep a nominal size so camera aspect ratios, widget
// layout and visibility match a typical window.

#include <glm/glm.hpp>

namespace engine::screen {

inline constexpr glm::ivec2 kHeadlessSize{1280, 720};

glm::ivec2 size();
glm::vec2 sizeF();
int width();
int height();
// Sizes below 1 x 1 are raised to it (a minimised window has no area).
void setSize(glm::ivec2 pixels);

}  // namespace engine::screen
