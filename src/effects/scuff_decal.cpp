/*
 * Places one mark on a surface and fades it with age. Lay sets position, rotation and size, resets
 * the age and shows the object; onFrame then ages it, lowers the opacity near the end and hides
 * the object when its lifetime is over. A hidden mark can be laid again, as Lay resets what ageing
 * changed.
 */
#include "effects/scuff_decal.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/material.h"

namespace effects {

void ScuffDecal::reflect(engine::Fields& f) {
    f("Lifetime", Lifetime);
    f("FadeTime", FadeTime);
}

void ScuffDecal::onCreate() {
    renderer_ = engine::Handle<engine::Renderer>(object().getComponent<engine::Renderer>());
    if (renderer_ && renderer_->sharedMaterial()) baseAlpha_ = renderer_->sharedMaterial()->color.a;
}

void ScuffDecal::Lay(const glm::vec3& position, const glm::vec3& normal, const glm::vec3& along, float length, float height) {
    const float nl = glm::length(normal);
    const glm::vec3 up = nl > 1e-6f ? normal / nl : glm::vec3(0, 1, 0);
    glm::vec3 forward = along - up * glm::dot(along, up);
    if (glm::length(forward) < 1e-4f) {
        // Along the normal itself: lie level on a wall, or along x on a floor.
        forward = std::abs(up.y) < 0.9f ? glm::vec3(0, 1, 0) - up * up.y : glm::vec3(1, 0, 0) - up * up.x;
    }
    forward = glm::normalize(forward);
    // The plane's x runs along the scrape, its z across it.
    const glm::vec3 x = forward, z = glm::normalize(glm::cross(x, up));
    // z is x cross up, which makes the basis right-handed, as quat_cast needs for a pure rotation.
    const glm::mat3 basis(x, up, z);
    transform().setPosition(position);
    transform().setRotation(glm::normalize(glm::quat_cast(basis)));
    transform().setLocalScale({std::max(length, 0.01f), 1.0f, std::max(height, 0.01f)});
    age_ = 0.0f;
    object().setActive(true);
    ApplyOpacity();
}

float ScuffDecal::Opacity() const {
    if (!(FadeTime > 0.0f)) return age_ < Lifetime ? 1.0f : 0.0f;
    // With the defaults, age 28 gives (30 - 28) / 4 = 0.5, and up to age 26 the clamp holds it at
    // 1.
    return std::clamp((Lifetime - age_) / FadeTime, 0.0f, 1.0f);
}

void ScuffDecal::ApplyOpacity() {
    engine::Renderer* r = renderer_.get();
    if (!r || !r->sharedMaterial()) return;
    engine::Color c = r->sharedMaterial()->color;
    c.a = baseAlpha_ * Opacity();
    // The colour goes into a property block, so the shared material and other marks using it keep
    // their own opacity.
    engine::MaterialPropertyBlock block;
    block.setColor(engine::shader_property::color(), c);
    r->setPropertyBlock(block);
}

void ScuffDecal::onFrame() {
    age_ += engine::Time::deltaTime();
    if (age_ >= Lifetime) {
        object().setActive(false);
        return;
    }
    if (age_ > Lifetime - FadeTime) ApplyOpacity();
}

}  // namespace effects
