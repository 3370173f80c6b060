#pragma once
// Which widgets lie under a screen point, front to back (the reverse of the
// draw order). Only active, enabled graphics with pointerTarget set count, on
// screen and viewport canvases (world canvases take no pointer events).

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.h"

namespace engine {

class Scene;
class Graphic;
class SceneObject;

struct WidgetHit {
    Graphic* graphic = nullptr;
    SceneObject* object = nullptr;
};

std::vector<WidgetHit> raycastWidgets(Scene& scene, const glm::vec2& screenPoint);
// True when any widget is under the point (touches that start there do not
// steer the camera, for example).
bool isPointerOverWidget(Scene& scene, const glm::vec2& screenPoint);

}  // namespace engine
