#pragma once
// A coloured rectangle, optionally textured, optionally only partly filled
// (gauges and bars set fillAmount every frame).

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image_geometry.h"

namespace engine {

class Image : public Graphic {
    SANDBOX_COMPONENT(Image)
public:
    TexturePtr texture;                             // optional; tinted by the colour
    bool filled = false;                            // draw only the part given by the fill below
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;                             // see image_geometry.h
    float fillAmount = 1.0f;                        // 0..1
    bool fillClockwise = true;

    // The fill as the geometry sees it (a full rectangle unless `filled`).
    ImageFill fill() const;
    void populate(UiMeshBuilder& out, const Rect& rect) override;
    void reflect(Fields& f) override;
};

}  // namespace engine
