#pragma once
// Base of the interactive widgets (button, slider, dropdown): the interactable
// switch and colour tints of the target graphic by state (normal, highlighted
// under the pointer or holding the keyboard focus, pressed, disabled). The tint multiplies the graphic's own
// colour, so game code may keep setting that colour freely.

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_event.h"

namespace engine {

struct ColorTints {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    void reflect(Fields& f) {
        f("normalColor", normalColor);
        f("highlightedColor", highlightedColor);
        f("pressedColor", pressedColor);
        f("disabledColor", disabledColor);
    }
};

class InteractiveWidget : public Component,
                          public PointerDownHandler,
                          public PointerUpHandler,
                          public PointerEnterHandler,
                          public PointerExitHandler {
public:
    bool interactable = true;
    ColorTints colors;
    Handle<Graphic> targetGraphic;  // default: the graphic on this object

    bool hovered() const { return hovered_; }
    bool pressed() const { return pressed_; }
    // Held by the keyboard or gamepad focus (see WidgetNavigation); shown as highlighted.
    bool focused() const { return focused_; }
    void setFocused(bool on);
    // The tint for the current state.
    Color currentTint() const;
    // Pushes the tint to the target graphic (also done every frame).
    void applyTint();
    Graphic* graphic() const;

    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerEnter(const PointerEvent& e) override;
    void onPointerExit(const PointerEvent& e) override;
    void onFrame() override { applyTint(); }
    void onDisable() override;
    void reflect(Fields& f) override;

private:
    bool hovered_ = false;
    bool pressed_ = false;
    bool focused_ = false;
};

}  // namespace engine
