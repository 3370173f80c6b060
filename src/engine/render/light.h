#pragma once
// Light sources. A directional light shines along its object's +Z everywhere
// (the sun; the brightest one with shadows casts the shadow map); point lights
// shine all round up to `range`; spot lights shine along +Z inside a cone of
// `spotAngle` (headlamps). Colours are sRGB-encoded, `intensity` scales them in
// linear space. Point and spot lights have their full intensity at the source
// and fade smoothly to nothing at `range`.

#include <span>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"

namespace engine {

enum class LightType { Directional, Point, Spot };
std::span<const char* const> enumNames(LightType);

class Light : public Component {
    SANDBOX_COMPONENT(Light)
public:
    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1.0f;   // >= 0
    float range = 10.0f;      // metres, point and spot lights; nothing is lit beyond it
    float spotAngle = 30.0f;  // full cone angle, degrees, spot lights (used within [1, 179])
    bool shadows = true;      // directional lights only

    // Linear colour times intensity.
    glm::vec3 linearRadiance() const;

    void reflect(Fields& f) override;
    void onEnable() override;
    void onDisable() override;
};

// sRGB-encoded channel to linear (values outside 0..1 extend the curve).
float srgbToLinear(float c);
glm::vec3 srgbToLinear(const Color& c);

}  // namespace engine
