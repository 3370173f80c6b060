#include "effects/wall_scuffs.h"

#include <algorithm>
#include <cmath>

#include "effects/scrape_contact.h"
#include "effects/scuff_pool.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace effects {

void WallScuffs::reflect(engine::Fields& f) {
    f("ScuffRef", ScuffRef);
    f("ScuffSurfaces", ScuffSurfaces);
    f("MaxScuffs", MaxScuffs);
    f("MinImpactSpeed", MinImpactSpeed);
    f("MinSlideSpeed", MinSlideSpeed);
    f("ScuffSpacing", ScuffSpacing);
    f("MaxSurfaceSlope", MaxSurfaceSlope);
    f("SurfaceOffset", SurfaceOffset);
}

void WallScuffs::onCreate() {
    vehicle_ = engine::Handle<vehicle::VehicleController>(object().getComponentInParent<vehicle::VehicleController>());
    if (!vehicle_) {
        engine::log::error(engine::str("[", object().name(), "] WallScuffs without VehicleController in parent"));
        setEnabled(false);
        return;
    }
    enter_ = vehicle_->CollisionAction.subscribe([this](vehicle::VehicleController*, const engine::Collision& c) { Mark(c); });
    stay_ = vehicle_->CollisionStayAction.subscribe([this](vehicle::VehicleController*, const engine::Collision& c) { Mark(c); });
}

void WallScuffs::onDestroy() {
    enter_ = {};
    stay_ = {};
}

bool WallScuffs::Mark(const engine::Collision& collision) {
    engine::SceneObject* source = ScuffRef.get();
    // Only what never moves keeps a mark: one laid on a sliding barrier would hang in the air behind it.
    if (!source || !isActiveAndEnabled() || !collision.collider || collision.rigidbody) return false;
    const engine::SceneObject* other = collision.otherObject();
    if (!other || !ScuffSurfaces.contains(other->layer())) return false;
    // The contact of the report that moves fastest against the wall.
    const engine::ContactPoint* best = nullptr;
    ContactMotion bestMotion;
    for (const engine::ContactPoint& contact : collision.contacts) {
        if (isWheelContact(contact) || !(std::abs(contact.normal.y) <= MaxSurfaceSlope)) continue;
        const ContactMotion m = contactMotion(collision, contact);
        if (m.approachSpeed < MinImpactSpeed && m.slideSpeed < MinSlideSpeed) continue;
        if (!best || m.slideSpeed + m.approachSpeed > bestMotion.slideSpeed + bestMotion.approachSpeed) {
            best = &contact;
            bestMotion = m;
        }
    }
    if (!best) return false;
    // Contacts come and go many times along one scrape, at the front and the back
    // of the car in turn: the car's own travel spaces the marks, or a while
    // without one (a second hit on the same spot).
    const float now = engine::Time::time();
    const glm::vec3 here = vehicle_->transform().position();
    if (haveLastMark_ && glm::length(here - lastMark_) < ScuffSpacing && now - lastMarkTime_ < 1.0f) return false;
    ScuffDecal* mark = scene().system<ScuffPool>().Take(*source, MaxScuffs);
    if (!mark) return false;
    // A scrape stretches the mark along itself; a square hit leaves a round smudge.
    const bool scrape = bestMotion.slideSpeed >= MinSlideSpeed;
    const float length = scrape ? std::clamp(0.5f + bestMotion.slideSpeed * 0.04f, 0.5f, 1.6f)
                                : std::clamp(0.35f + bestMotion.approachSpeed * 0.04f, 0.35f, 1.2f);
    const float height = scrape ? 0.3f : length * 0.8f;
    mark->Lay(best->point + best->normal * SurfaceOffset, best->normal, scrape ? bestMotion.slide : glm::vec3(0, 1, 0), length,
              height);
    lastMark_ = here;
    lastMarkTime_ = now;
    haveLastMark_ = true;
    ++laid_;
    return true;
}

}  // namespace effects
