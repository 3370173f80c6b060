/*
 * Works out the rectangle a canvas covers and the matrix that carries it to the screen or into the
 * world. placement() brings the rest together: a nested canvas defers to its parent's layout, a
 * world canvas uses its transform, and the others combine viewportPixels() with effectiveScale().
 * Disabled canvases are passed over when looking up the tree, so switching one off can make a
 * canvas below it the root. Enabling and disabling add the canvas to the UI system and remove it.
 */
#include "engine/ui/canvas.h"

#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/ui_system.h"

namespace engine {

// Indexed by the enum's value, so the order must match CanvasMode.
std::span<const char* const> enumNames(CanvasMode) {
    static constexpr std::array<const char*, 3> names{"Screen", "Viewport", "World"};
    return names;
}

Rect Canvas::viewportPixels() const {
    const glm::vec2 screenSize = screen::sizeF();
    if (mode == CanvasMode::Viewport)
        if (const Camera* c = camera.get(); c && c->isActiveAndEnabled()) return c->viewportPixels(screenSize);
    return Rect(glm::vec2(0.0f), screenSize);
}

float Canvas::effectiveScale() const {
    const float factor = std::isfinite(unitScale) && unitScale > 0.0f ? unitScale : 1.0f;
    // Written as a negated test so that a NaN size also counts as no reference size.
    if (!(referenceSize.x > 0.0f && referenceSize.y > 0.0f)) return factor;
    const Rect px = viewportPixels();
    // An empty viewport has no usable logarithm.
    if (px.empty()) return factor;
    // Blend in log space so that fitting width and fitting height are treated alike.
    const float t = std::clamp(std::isfinite(heightWeight) ? heightWeight : 0.0f, 0.0f, 1.0f);
    // For a reference of 1920 x 1080 and a viewport of 3840 x 1080, lw is 1 and lh is 0; a weight
    // of 0.5 gives 2^0.5, about 1.41, where a plain average would give 1.5.
    const float lw = std::log2(px.size.x / referenceSize.x), lh = std::log2(px.size.y / referenceSize.y);
    return factor * std::exp2(lw + (lh - lw) * t);
}

bool Canvas::isRoot() const {
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (const Canvas* above = t->object().getComponent<Canvas>(); above && above->isActiveAndEnabled()) return false;
    return true;
}

RectPlacement Canvas::placement() const {
    const RectTransform* own = object().getComponent<RectTransform>();
    if (!isRoot()) {
        if (own) return own->placement();
        // Without a rectangle of its own, a nested canvas takes over the placement of the nearest
        // enabled canvas above.
        for (const Transform* t = transform().parent(); t; t = t->parent())
            if (const Canvas* above = t->object().getComponent<Canvas>(); above && above->isActiveAndEnabled()) return above->placement();
    }
    const glm::vec2 pivot = own ? own->pivot : glm::vec2(0.5f);
    RectPlacement p;
    if (mode == CanvasMode::World) {
        const glm::vec2 size = own ? own->sizeDelta : glm::vec2(100.0f);
        // The pivot is the local origin, so the rectangle extends around it.
        p.rect = Rect(-pivot * size, size);
        p.toScreen = transform().localToWorldMatrix();
        return p;
    }
    const Rect px = viewportPixels();
    const float s = effectiveScale();
    // The size in canvas units: 1920 pixels at scale 1.5 are 1280 units, so the scaled rectangle
    // fills the viewport exactly.
    const glm::vec2 size = px.size / s;
    p.rect = Rect(-pivot * size, size);
    // Scales first, then moves the local origin to the pivot's place in the viewport; z is left
    // unscaled.
    p.toScreen = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(px.at(pivot), 0.0f)), glm::vec3(s, s, 1.0f));
    return p;
}

// Starts at the object itself and keeps overwriting the result, so the topmost enabled canvas
// wins.
Canvas* rootCanvasOf(const SceneObject& object) {
    Canvas* found = nullptr;
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (Canvas* c = t->object().getComponent<Canvas>(); c && c->isActiveAndEnabled()) found = c;
    return found;
}

RectPlacement Canvas::screenPlacement() {
    RectPlacement p;
    const glm::vec2 size = screen::sizeF();
    // The origin is the middle of the screen, and the matrix shifts it back by half the size.
    p.rect = Rect(-size * 0.5f, size);
    p.toScreen = glm::translate(glm::mat4(1.0f), glm::vec3(size * 0.5f, 0.0f));
    return p;
}

void Canvas::reflect(Fields& f) {
    f("mode", mode);
    f("camera", camera);
    f("drawOrder", drawOrder);
    f("referenceSize", referenceSize);
    f("heightWeight", heightWeight);
    f("unitScale", unitScale);
}

void Canvas::onEnable() { scene().system<UiSystem>().add(*this); }

void Canvas::onDisable() {
    if (auto* s = scene().findSystem<UiSystem>()) s->remove(*this);
}

}  // namespace engine
