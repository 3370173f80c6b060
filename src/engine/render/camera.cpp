/*
 * Derives view and projection matrices from the transform and the camera's fields, and converts
 * between world and screen positions. The raw fields stay as they were set; the effective values
 * limit them at the point of use. worldToScreen() and rayThroughScreen() share viewportPixels()
 * and viewProjection(), so a change to either affects both directions. The camera is registered
 * with RenderSystem while it is enabled.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene.h"
#include "engine/math/math.h"
#include "engine/render/render_system.h"

namespace engine {

std::span<const char* const> enumNames(CameraClear) {
    static constexpr std::array<const char*, 4> names{"Sky", "SolidColor", "DepthOnly", "Nothing"};
    return names;
}

Rect Camera::viewportPixels(const glm::vec2& screenSize) const {
    const Rect unit(0.0f, 0.0f, 1.0f, 1.0f);
    // The part outside the screen is cut off: a viewport from x 0.5 to 1.5 keeps 0.5 to 1, which
    // on an 800 pixel wide screen starts at 400 and is 400 wide.
    const Rect r = viewport.intersect(unit);
    return Rect(r.min * screenSize, r.size * screenSize);
}

float Camera::aspect(const glm::vec2& screenSize) const {
    const Rect p = viewportPixels(screenSize);
    // An empty viewport has no usable ratio and could divide by zero, so it counts as square.
    return p.empty() ? 1.0f : p.size.x / p.size.y;
}

// NaN fails the comparison and so also gives 0.01.
float Camera::effectiveNear() const { return nearPlane > 0.01f ? nearPlane : 0.01f; }

float Camera::effectiveFar() const {
    const float n = effectiveNear();
    // Keeps the far plane at least 0.01 beyond the near one, as equal planes would break the
    // projection: near 5 and far 2 give 5.01.
    return farPlane > n + 0.01f ? farPlane : n + 0.01f;
}

float Camera::effectiveFieldOfView() const { return std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 1.0f, 179.0f) : 60.0f; }

glm::mat4 Camera::viewMatrix() const {
    // Scale is left out so that a scaled object cannot stretch the view.
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix(float aspectRatio) const {
    const float a = std::isfinite(aspectRatio) && aspectRatio > 1e-4f ? aspectRatio : 1.0f;
    // Left-handed with depth from -1 to 1, which is why rayThroughScreen() uses -1 and 1 for its
    // near and far points.
    return glm::perspectiveLH_NO(effectiveFieldOfView() * kDeg2Rad, a, effectiveNear(), effectiveFar());
}

glm::mat4 Camera::viewProjection(const glm::vec2& screenSize) const { return projectionMatrix(aspect(screenSize)) * viewMatrix(); }

glm::vec3 Camera::worldToScreen(const glm::vec3& world, const glm::vec2& screenSize) const {
    const glm::vec4 clip = viewProjection(screenSize) * glm::vec4(world, 1.0f);
    // Depth along the viewing direction, not the straight-line distance; it is negative behind the
    // camera.
    const float distance = (viewMatrix() * glm::vec4(world, 1.0f)).z;
    const Rect px = viewportPixels(screenSize);
    // w is close to 0 for points level with the camera, where the division would otherwise blow
    // up.
    const float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    const glm::vec2 ndc = glm::vec2(clip) / w;
    return {px.min + (ndc * 0.5f + 0.5f) * px.size, distance};
}

Ray Camera::rayThroughScreen(const glm::vec2& screenPos, const glm::vec2& screenSize) const {
    const Rect px = viewportPixels(screenSize);
    // An empty viewport gives the ray through the centre of the view.
    const glm::vec2 ndc = px.empty() ? glm::vec2(0.0f) : (screenPos - px.min) / px.size * 2.0f - 1.0f;
    const glm::mat4 inv = glm::inverse(viewProjection(screenSize));
    glm::vec4 nearPoint = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farPoint = inv * glm::vec4(ndc, 1.0f, 1.0f);
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    Ray r;
    r.origin = glm::vec3(nearPoint);
    r.direction = safeNormalize(glm::vec3(farPoint - nearPoint));
    return r;
}

void Camera::reflect(Fields& f) {
    f("fieldOfView", fieldOfView);
    f("nearPlane", nearPlane);
    f("farPlane", farPlane);
    f("viewport", viewport);
    f("order", order);
    f("clear", clear);
    f("clearColor", clearColor);
    f("layers", layers);
}

void Camera::onEnable() { scene().system<RenderSystem>().add(*this); }

void Camera::onDisable() {
    if (auto* s = scene().findSystem<RenderSystem>()) s->remove(*this);
}

}  // namespace engine
