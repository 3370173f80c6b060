#pragma once
// A text label drawn with the UI font (see font.h), laid out in its rectangle.

#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace engine {

class Text : public Graphic {
    SANDBOX_COMPONENT(Text)
public:
    std::string text;                 // UTF-8
    float fontSize = 14.0f;           // canvas units (pixels on an unscaled canvas)
    HorizontalAlign horizontalAlign = HorizontalAlign::Left;
    VerticalAlign verticalAlign = VerticalAlign::Top;
    bool wrap = true;                 // break lines at the rectangle's width
    float lineSpacing = 1.0f;

    Text() { pointerTarget = false; }  // labels rarely take clicks; buttons behind them do

    TextStyle style() const;
    void populate(UiMeshBuilder& out, const Rect& rect) override;
    void reflect(Fields& f) override;
};

}  // namespace engine
