#pragma once
// The root of a widget tree. It decides where its widgets go:
//   Screen     the whole screen, drawn over every camera
//   Viewport   the viewport of `camera` (the whole screen while it is missing or off)
//   World      a rectangle in the scene at the canvas object's transform (its
//              RectTransform's size, in metres times the transform's scale), drawn
//              over each camera's image
// Canvases draw in order of `drawOrder` (lower first; ties in enable order).
//
// Scaling (screen and viewport modes): with a reference size, one canvas unit
// is scaled so a layout made for that size fits the viewport, blending between
// fitting the width (heightWeight 0) and the height (1); without one, a unit is
// a pixel. `unitScale` multiplies either.

#include <span>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/handle.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Camera;

enum class CanvasMode { Screen, Viewport, World };
std::span<const char* const> enumNames(CanvasMode);

class Canvas : public Component {
    SANDBOX_COMPONENT(Canvas)
public:
    CanvasMode mode = CanvasMode::Screen;
    Handle<Camera> camera;
    int drawOrder = 0;
    glm::vec2 referenceSize{0.0f};  // pixels; zero: no reference scaling
    float heightWeight = 0.0f;      // 0 fits the width, 1 the height
    float unitScale = 1.0f;         // > 0

    // Screen pixels the canvas covers (screen and viewport modes).
    Rect viewportPixels() const;
    // Screen pixels per canvas unit (screen and viewport modes).
    float effectiveScale() const;
    // The canvas rectangle and the matrix to screen pixels (to world metres in World
    // mode). A canvas inside another is laid out like any rectangle of its parent.
    RectPlacement placement() const;
    // No enabled canvas above it: it decides where its tree goes.
    bool isRoot() const;
    bool inWorld() const { return mode == CanvasMode::World; }
    // The whole screen at one unit per pixel, for elements outside any canvas.
    static RectPlacement screenPlacement();

    void reflect(Fields& f) override;
    void onEnable() override;
    void onDisable() override;
};

// The root canvas that places `object` (nullptr when it is on none).
Canvas* rootCanvasOf(const SceneObject& object);

}  // namespace engine
