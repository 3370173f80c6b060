/*
 * Decides which renderers the cameras see, by layer and by testing world bounds against each
 * camera's frustum. Both evaluate functions first build the camera views, then set the visibility
 * mode, store the answers on the renderers and count the frame. They differ in which renderers
 * they test and in where the views live.
 */
#include "engine/render/visibility.h"

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"

namespace engine {

void collectCameraViews(const RenderSystem& system, const glm::vec2& screenSize, std::vector<CameraView>& out) {
    out.clear();
    thread_local std::vector<Camera*> cameras;
    system.camerasInDrawOrder(cameras);
    for (const Camera* c : cameras) {
        CameraView v;
        v.camera = c;
        v.viewport = c->viewportPixels(screenSize);
        // Skipping empty viewports also keeps the aspect ratio below from dividing by zero.
        if (v.viewport.empty()) continue;
        v.view = c->viewMatrix();
        v.projection = c->projectionMatrix(v.viewport.size.x / v.viewport.size.y);
        v.viewProjection = v.projection * v.view;
        v.frustum = Frustum::fromMatrix(v.viewProjection);
        v.position = c->transform().position();
        v.layers = c->layers;
        out.push_back(v);
    }
}

bool sees(const CameraView& view, const Bounds& worldBounds, int layer) {
    return view.layers.contains(layer) && view.frustum.intersects(worldBounds);
}

bool seenByAny(const std::vector<CameraView>& views, const Renderer& r) {
    // The cheap tests come first, so bounds are not computed for a renderer that is off.
    if (views.empty() || !r.isActiveAndEnabled()) return false;
    const auto b = r.worldBounds();
    if (!b) return false;
    const int layer = r.object().layer();
    for (const CameraView& v : views)
        if (sees(v, *b, layer)) return true;
    return false;
}

void evaluateVisibility(RenderSystem& system, const glm::vec2& screenSize) {
    // Scratch storage, reused between calls to save allocations.
    thread_local std::vector<CameraView> views;
    collectCameraViews(system, screenSize, views);
    system.setVisibilityOnDemand(false);
    for (Renderer* r : system.renderers()) r->setVisible(seenByAny(views, *r));
    system.countEvaluatedFrame();
}

void evaluateWatchedVisibility(RenderSystem& system, const glm::vec2& screenSize) {
    // Fills the system's own list rather than a local one, so the views outlive this call.
    std::vector<CameraView>& views = system.onDemandViews();
    collectCameraViews(system, screenSize, views);
    system.setVisibilityOnDemand(true);
    for (Renderer* r : system.watchedRenderers()) {
        // A renderer nobody asks about is marked stale instead of keeping an old answer that looks
        // current.
        if (r->visibilityWanted()) r->setVisible(seenByAny(views, *r));
        else r->markAnswerStale();
    }
    system.countEvaluatedFrame();
}

}  // namespace engine
