#pragma once
// The scene's live canvases, and the widgets in the order they are drawn:
// root canvases by sort order, each tree depth first in child order, the
// components of one object in their order. Later means in front.

#include <vector>

#include "engine/core/scene.h"

namespace engine {

class Canvas;
class Graphic;

class UiSystem : public SceneSystem {
public:
    explicit UiSystem(Scene& scene) : scene_(&scene) {}

    void add(Canvas& c);
    void remove(Canvas& c);
    const std::vector<Canvas*>& canvases() const { return canvases_; }

    // Enabled canvases with no enabled canvas above them, by sort order.
    std::vector<Canvas*> rootCanvases() const;
    // Active, enabled graphics back to front, each with its root canvas.
    struct DrawnGraphic {
        Graphic* graphic;
        Canvas* canvas;
    };
    void collectGraphics(std::vector<DrawnGraphic>& out) const;

    void componentDestroyed(Component& c) override;

private:
    Scene* scene_;
    std::vector<Canvas*> canvases_;
};

}  // namespace engine
