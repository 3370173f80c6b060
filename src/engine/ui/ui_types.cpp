/*
 * Adds the widget component types to the type registry and installs the overlay function, so one
 * call prepares both the loading and the drawing of widgets.
 */
#include "engine/ui/ui_types.h"

#include "engine/core/type_registry.h"
#include "engine/render/frame_builder.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_renderer.h"

namespace engine {

void registerUiTypes() {
    auto& r = typeRegistry();
    r.addComponent<RectTransform>();
    r.addComponent<Canvas>();
    r.addComponent<Image>();
    r.addComponent<Text>();
    r.addComponent<Button>();
    r.addComponent<Slider>();
    r.addComponent<Dropdown>();
    // The function is only handed over here; it needs a scene and a screen size to run.
    setOverlayBuilder(buildUiDrawList);
}

}  // namespace engine
