#pragma once
// A clickable widget: raises onClick when clicked while interactable.

#include "engine/core/event.h"
#include "engine/ui/interactive_widget.h"

namespace engine {

class Button : public InteractiveWidget, public PointerClickHandler {
    SANDBOX_COMPONENT(Button)
public:
    Event<> onClick;

    // The same as a click by the pointer (nothing while not interactable or inactive).
    void click();
    void onPointerClick(const PointerEvent& e) override;
};

}  // namespace engine
