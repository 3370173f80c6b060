#pragma once
// Which renderers the enabled cameras see. The same pass runs with and without
// a window, so game logic that asks Renderer::isVisible() behaves the same in
// headless runs.

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/layer_mask.h"
#include "engine/math/rect.h"
#include "engine/render/frustum.h"

namespace engine {

class Camera;
class Renderer;
class RenderSystem;

// One enabled camera as seen this frame.
struct CameraView {
    const Camera* camera = nullptr;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::mat4 viewProjection{1.0f};
    Frustum frustum;
    Rect viewport;  // pixels
    glm::vec3 position{0.0f};
    LayerMask layers;
};

// Enabled cameras with a non-empty viewport, in draw order.
void collectCameraViews(const RenderSystem& system, const glm::vec2& screenSize, std::vector<CameraView>& out);
// Whether a camera draws a box on that layer.
bool sees(const CameraView& view, const Bounds& worldBounds, int layer);
// Whether any of the views draws the renderer as it is now (false when it is off
// or draws nothing).
bool seenByAny(const std::vector<CameraView>& views, const Renderer& r);
// Sets every live renderer's visible flag for this frame.
void evaluateVisibility(RenderSystem& system, const glm::vec2& screenSize);
// Headless runs: no frame is drawn, so only the renderers whose answer game logic
// wants (Renderer::watchVisibility, or asked once) are evaluated; the views are
// kept for a renderer asked for the first time later.
void evaluateWatchedVisibility(RenderSystem& system, const glm::vec2& screenSize);

}  // namespace engine
