/*
 * Turns a light's encoded colour and intensity into linear radiance, and keeps the light
 * registered with the scene's render system while it is enabled.
 */
#include "engine/render/light.h"

#include <array>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/render/render_system.h"

namespace engine {

// The names follow the order of LightType; a new kind goes at the same place in both.
std::span<const char* const> enumNames(LightType) {
    static constexpr std::array<const char*, 3> names{"Directional", "Point", "Spot"};
    return names;
}

float srgbToLinear(float c) {
    if (!std::isfinite(c)) return 0.0f;
    // Negative values take this straight part too, so pow never gets a negative base.
    if (c <= 0.04045f) return c / 12.92f;
    return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

glm::vec3 srgbToLinear(const Color& c) { return {srgbToLinear(c.r), srgbToLinear(c.g), srgbToLinear(c.b)}; }

glm::vec3 Light::linearRadiance() const {
    const float i = std::isfinite(intensity) && intensity > 0.0f ? intensity : 0.0f;
    return srgbToLinear(color) * i;
}

void Light::reflect(Fields& f) {
    f("type", type);
    f("color", color);
    f("intensity", intensity);
    f("range", range);
    f("spotAngle", spotAngle);
    f("shadows", shadows);
}

void Light::onEnable() { scene().system<RenderSystem>().add(*this); }

void Light::onDisable() {
    if (auto* s = scene().findSystem<RenderSystem>()) s->remove(*this);
}

}  // namespace engine
