#pragma once
// Base of the widgets that draw: a colour and whether pointer ray casts hit it.
// Colours are display (sRGB) values with alpha; widgets are not lit.

#include "engine/core/component.h"
#include "engine/core/field_rules.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class UiMeshBuilder;

class Graphic : public Component {
public:
    Color color = Color::white();
    bool pointerTarget = true;  // pointer events can land on it

    // Multiplies `color` when drawn (a button's state tint); not saved.
    const Color& tint() const { return tint_; }
    void setTint(const Color& c) { tint_ = c; }
    Color drawColor() const { return color * tint_; }

    RectTransform* rectTransform() const { return object().getComponent<RectTransform>(); }
    // Adds the widget's triangles, given in its rectangle's own space.
    virtual void populate(UiMeshBuilder& out, const Rect& rect) = 0;

    void reflect(Fields& f) override {
        f.checked<UnitColor>("color", color);  // drawn as it is: brighter than white has no meaning
        f("pointerTarget", pointerTarget);
    }

private:
    Color tint_ = Color::white();
};

}  // namespace engine
