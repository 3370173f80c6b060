/*
 * Tests a screen point against the rectangles of the graphics listed for drawing. Reading that
 * list backwards puts the frontmost hit first, an order that widget navigation relies on. Without
 * a UI system the result is empty.
 */
#include "engine/ui/widget_raycast.h"

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

namespace engine {

std::vector<WidgetHit> raycastWidgets(Scene& scene, const glm::vec2& p) {
    std::vector<WidgetHit> hits;
    UiSystem* ui = scene.findSystem<UiSystem>();
    if (!ui) return hits;
    std::vector<UiSystem::DrawnGraphic> graphics;
    ui->collectGraphics(graphics);
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
        Graphic* g = it->graphic;
        // A graphic that is no pointer target lets the point through to whatever lies behind it.
        if (!g->pointerTarget || it->canvas->inWorld()) continue;
        const RectTransform* rt = g->rectTransform();
        if (rt && rt->containsScreenPoint(p)) hits.push_back({g, &g->object()});
    }
    return hits;
}

bool isPointerOverWidget(Scene& scene, const glm::vec2& p) { return !raycastWidgets(scene, p).empty(); }

}  // namespace engine
