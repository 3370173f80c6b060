#pragma once
// A view into the scene, drawn into a part of the screen. The camera looks
// along its object's +Z with +Y up; scale on the transform is ignored.
//
// Cameras draw by `order` (lower first, ties in the order they were enabled),
// so a higher one draws over a lower one where their viewports overlap.

#include <span>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/layer_mask.h"
#include "engine/math/color.h"
#include "engine/ui/rect.h"

namespace engine {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

enum class CameraClear { Sky, SolidColor, DepthOnly, Nothing };
std::span<const char* const> enumNames(CameraClear);

class Camera : public Component {
    SANDBOX_COMPONENT(Camera)
public:
    float fieldOfView = 60.0f;  // vertical, degrees; used within [1, 179]
    float nearPlane = 0.3f;     // metres, > 0 (smaller values are raised to 0.01)
    float farPlane = 1000.0f;   // metres, beyond the near plane
    // Normalised viewport: x, y of the lower-left corner and width, height, all
    // 0..1 of the screen, origin at the bottom left (the upper half is 0, 0.5, 1, 0.5).
    Rect viewport{0.0f, 0.0f, 1.0f, 1.0f};
    float order = 0.0f;                           // lower draws first
    CameraClear clear = CameraClear::Sky;
    Color clearColor{0.19f, 0.30f, 0.47f, 1.0f};  // sRGB, for CameraClear::SolidColor
    LayerMask layers = LayerMask::everything();   // layers this camera draws
    // (The enabled flag is the component's own: setEnabled.)

    // The viewport in pixels of a screen of the given size (clipped to the screen).
    Rect viewportPixels(const glm::vec2& screenSize) const;
    // Width over height of the viewport on that screen (1 for an empty viewport).
    float aspect(const glm::vec2& screenSize) const;
    float effectiveNear() const;
    float effectiveFar() const;
    float effectiveFieldOfView() const;

    // World to camera space, with +Z forward (left-handed, as the scene).
    glm::mat4 viewMatrix() const;
    // Camera space to clip space (OpenGL depth range -1..1).
    glm::mat4 projectionMatrix(float aspect) const;
    glm::mat4 viewProjection(const glm::vec2& screenSize) const;

    // Screen pixels (origin bottom left) and, in z, the distance in front of
    // the camera in metres (negative behind it).
    glm::vec3 worldToScreen(const glm::vec3& world, const glm::vec2& screenSize) const;
    // The ray from the camera through a screen pixel position.
    Ray rayThroughScreen(const glm::vec2& screenPos, const glm::vec2& screenSize) const;

    void reflect(Fields& f) override;
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
