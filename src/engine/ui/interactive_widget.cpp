/*
 * Tracks hover, press and focus from pointer events and setFocused(), and turns them into a tint
 * on the target graphic after each change.
 */
#include "engine/ui/interactive_widget.h"

namespace engine {

Graphic* InteractiveWidget::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return object().getComponent<Graphic>();
}

Color InteractiveWidget::currentTint() const {
    // The order is the priority: disabled hides every other state, and pressed hides hover and
    // focus.
    if (!interactable) return colors.disabledColor;
    if (pressed_) return colors.pressedColor;
    if (hovered_ || focused_) return colors.highlightedColor;
    return colors.normalColor;
}

void InteractiveWidget::applyTint() {
    if (Graphic* g = graphic()) g->setTint(currentTint());
}

void InteractiveWidget::onPointerDown(const PointerEvent&) {
    pressed_ = true;
    applyTint();
}

void InteractiveWidget::onPointerUp(const PointerEvent&) {
    pressed_ = false;
    applyTint();
}

void InteractiveWidget::onPointerEnter(const PointerEvent&) {
    hovered_ = true;
    applyTint();
}

void InteractiveWidget::onPointerExit(const PointerEvent&) {
    hovered_ = false;
    applyTint();
}

void InteractiveWidget::setFocused(bool on) {
    focused_ = on;
    applyTint();
}

void InteractiveWidget::onDisable() {
    // Pointer events are not sent to disabled components, so an exit or release could be missed
    // and leave a stale state after enabling again.
    hovered_ = pressed_ = focused_ = false;
    if (Graphic* g = graphic()) g->setTint(Color::white());
}

void InteractiveWidget::reflect(Fields& f) {
    f("interactable", interactable);
    f("colors", colors);
    f("targetGraphic", targetGraphic);
}

}  // namespace engine
