#pragma once
// Scuff marks where a vehicle hits or scrapes a wall: on a contact with a
// static collider (no body at all) whose surface stands up (a wall, a barrier, a building, not the
// road) and that the body strikes or slides along fast enough, a mark from the
// scene's pool (ScuffPool) is laid on the surface at the contact, stretched
// along the scrape. Along a scrape a new mark follows every `ScuffSpacing`
// metres the vehicle travels, so a long scrape leaves a trail (and a second hit on the same spot
// a second mark once a second has passed). Tyres leave none.

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/layer_mask.h"
#include "engine/physics/collision.h"
#include "vehicle/vehicle_controller.h"

namespace effects {

class WallScuffs : public engine::Component {
    SANDBOX_COMPONENT(WallScuffs)
public:
    engine::Handle<engine::SceneObject> ScuffRef;  // template of a mark (with a ScuffDecal)
    engine::LayerMask ScuffSurfaces = engine::LayerMask::everything();
    int MaxScuffs = 48;              // marks of this template in the scene at most
    float MinImpactSpeed = 2.0f;     // m/s into the wall that marks it
    float MinSlideSpeed = 3.0f;      // m/s along it that marks it
    float ScuffSpacing = 0.8f;       // m between the marks of one scrape
    float MaxSurfaceSlope = 0.6f;    // |normal.y| above this is a floor or a ceiling, not a wall
    float SurfaceOffset = 0.015f;    // m the mark floats off the wall, so the wall never shows through

    // Lays the mark of one collision report when it makes one; whether it did.
    bool Mark(const engine::Collision& collision);
    long MarksLaid() const { return laid_; }

    void onCreate() override;
    void onDestroy() override;
    void reflect(engine::Fields& f) override;

private:
    engine::Handle<vehicle::VehicleController> vehicle_;
    engine::Subscription enter_, stay_;
    glm::vec3 lastMark_{0.0f};  // where the vehicle was at its last mark
    float lastMarkTime_ = 0.0f;
    bool haveLastMark_ = false;
    long laid_ = 0;
};

}  // namespace effects
