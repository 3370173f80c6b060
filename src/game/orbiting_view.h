#pragma once
// Moves its object (a camera) round a point on a circle and keeps it looking at
// the point: a live backdrop for menus. It runs on real time, so it keeps
// turning whatever the game's time scale.

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class OrbitingView : public engine::Component {
    SANDBOX_COMPONENT(OrbitingView)
public:
    glm::vec3 Center{0.0f};
    float Radius = 8.0f;            // metres, on the ground plane
    float Height = 2.5f;            // metres above Center
    float LookHeight = 0.6f;        // metres above Center the view aims at
    float DegreesPerSecond = 8.0f;  // positive turns clockwise seen from above
    float StartAngle = 0.0f;        // degrees from +Z towards +X

    float Angle() const { return _Angle; }
    // Places the object for `angle` (degrees).
    void Place(float angle);

    void reflect(engine::Fields& f) override;
    void onStart() override;
    void onFrame() override;

private:
    float _Angle = 0.0f;
};

}  // namespace game
