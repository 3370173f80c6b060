#pragma once
// Sky, ambient light and fog of a scene. The first active one is used; a scene
// without one gets these defaults. Colours are sRGB-encoded.

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"

namespace engine {

class RenderEnvironment : public Component {
    SANDBOX_COMPONENT(RenderEnvironment)
public:
    Color skyTopColor{0.30f, 0.50f, 0.85f, 1.0f};
    Color skyHorizonColor{0.75f, 0.84f, 0.93f, 1.0f};
    Color groundColor{0.36f, 0.34f, 0.31f, 1.0f};  // below the horizon, and the ambient from below
    float ambientIntensity = 1.0f;                   // scales the sky's light on shaded sides, >= 0
    float fogDensity = 0.002f;                       // per metre, exponential-squared; 0 is clear air
    float exposure = 1.0f;                           // scene brightness before tone mapping

    void reflect(Fields& f) override {
        f("skyTopColor", skyTopColor);
        f("skyHorizonColor", skyHorizonColor);
        f("groundColor", groundColor);
        f("ambientIntensity", ambientIntensity);
        f("fogDensity", fogDensity);
        f("exposure", exposure);
    }
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
