#pragma once
// Builds the widget overlay of a frame: every root canvas by sort order, its
// graphics back to front. World canvases are drawn once per camera, projected
// through it, over its image (they are not hidden by scene geometry).

#include <glm/glm.hpp>

#include "engine/render/ui_draw_list.h"

namespace engine {

class Scene;

void buildUiDrawList(Scene& scene, const glm::vec2& screenSize, UiDrawList& out);

}  // namespace engine
