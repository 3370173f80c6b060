/*
 * Turns pointer clicks and direct calls into the same guarded event.
 */
#include "engine/ui/button.h"

namespace engine {

void Button::click() {
    if (interactable && isActiveAndEnabled()) onClick.invoke();
}

void Button::onPointerClick(const PointerEvent&) { click(); }

}  // namespace engine
