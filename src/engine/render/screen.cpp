/*
 * Holds one surface size for the whole process, starting at the headless size and never below one
 * pixel.
 */
#include "engine/render/screen.h"

namespace engine::screen {

namespace {
glm::ivec2 g_size = kHeadlessSize;
}

glm::ivec2 size() { return g_size; }
glm::vec2 sizeF() { return glm::vec2(g_size); }
int width() { return g_size.x; }
int height() { return g_size.y; }
void setSize(glm::ivec2 pixels) { g_size = glm::max(pixels, glm::ivec2(1)); }

}  // namespace engine::screen
