#pragma once
// One scuff mark on a wall: a flat quad laid on the surface that stays for
// `Lifetime` seconds of game time and fades out over the last `FadeTime` of
// them, then hides itself and waits to be laid again (ScuffPool reuses it).
// The mark's shape is the object's plane mesh (normal +y) scaled in x and z.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"
#include "engine/render/renderer.h"

namespace effects {

class ScuffDecal : public engine::Component {
    SANDBOX_COMPONENT(ScuffDecal)
public:
    float Lifetime = 30.0f;  // seconds of game time on the wall
    float FadeTime = 4.0f;   // the last seconds of it, fading

    // Lays the mark at `position`, its face towards `normal`, its length along
    // `along` (any direction not parallel to the normal; another is picked when it is).
    void Lay(const glm::vec3& position, const glm::vec3& normal, const glm::vec3& along, float length, float height);
    float Age() const { return age_; }
    bool Showing() const { return object().activeSelf(); }
    // The share of the mark's full colour it shows now (1 until the fade begins).
    float Opacity() const;

    void onCreate() override;
    void onFrame() override;
    void reflect(engine::Fields& f) override;

private:
    void ApplyOpacity();

    engine::Handle<engine::Renderer> renderer_;
    float baseAlpha_ = 1.0f;
    float age_ = 0.0f;
};

}  // namespace effects
