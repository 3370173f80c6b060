/*
 * Rebuilds the draw list from nothing: the UI system supplies the ordered graphics, and each one
 * populates a mesh builder set up for its canvas. Graphics outside world canvases need the
 * placement matrix alone, while those on world canvases are repeated for each camera view whose
 * layers contain their object.
 */
#include "engine/ui/ui_renderer.h"

#include "engine/render/render_system.h"
#include "engine/render/visibility.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_mesh_builder.h"
#include "engine/ui/ui_system.h"

namespace engine {

void buildUiDrawList(Scene& scene, const glm::vec2& screenSize, UiDrawList& out) {
    out.clear();
    UiSystem* ui = scene.findSystem<UiSystem>();
    if (!ui) return;
    thread_local std::vector<UiSystem::DrawnGraphic> graphics;
    thread_local std::vector<CameraView> views;
    ui->collectGraphics(graphics);
    bool viewsReady = false;
    for (const auto& [graphic, canvas] : graphics) {
        const RectTransform* rt = graphic->rectTransform();
        if (!rt) continue;
        const RectPlacement p = rt->placement();
        if (p.rect.empty()) continue;
        if (!canvas->inWorld()) {
            UiMeshBuilder builder(out, p.toScreen);
            graphic->populate(builder, p.rect);
            continue;
        }
        // Views are collected at most once per call, when the first world graphic needs them. The
        // vector outlives the call, so without a render system it must be emptied or old cameras
        // would be used again.
        if (!viewsReady) {
            if (auto* rs = scene.findSystem<RenderSystem>()) collectCameraViews(*rs, screenSize, views);
            else views.clear();
            viewsReady = true;
        }
        for (const CameraView& v : views) {
            if (!v.layers.contains(graphic->object().layer())) continue;
            out.setClip(v.viewport);
            UiMeshBuilder builder(out, p.toScreen, &v);
            graphic->populate(builder, p.rect);
            // Without this reset, graphics that follow on screen canvases would be cut to this
            // camera's viewport.
            out.setClip(std::nullopt);
        }
    }
}

}  // namespace engine
