#pragma once
// A soft dark patch on whatever lies under an object (a car on the road), the
// ambient light it blocks: drawn by the surfaces beneath as an ellipse
// across the object's footprint, fading with the distance below it. Costs
// no shadow map, so it stays on at every quality level.

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {

class ContactShadow : public Component {
    SANDBOX_COMPONENT(ContactShadow)
public:
    glm::vec2 size{1.8f, 4.0f};  // footprint across (local X) and along (local Z), metres
    float lift = 0.0f;           // metres above the object's origin where the darkening begins
    float height = 1.0f;         // how far below that it still darkens, metres
    float strength = 0.7f;       // darkness at the centre, 0 .. 1

    void reflect(Fields& f) override {
        f("size", size);
        f("lift", lift);
        f("height", height);
        f("strength", strength);
    }
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
