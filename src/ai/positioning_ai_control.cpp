/*
 * Sets a car on a route and then tracks how far along it the car has come. The start step searches
 * the whole route once for the sample nearest the car; from there each fixed step can push the
 * progress distance forward but not back, and takes the speed limit from the point reached.
 * Finished() reads that same distance, so its answer means something once StartPositioning has
 * returned true.
 */
#include "ai/positioning_ai_control.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "vehicle/car_controller.h"

namespace ai {

void PositioningAIControl::reflect(engine::Fields& f) {
    BaseAIControl::reflect(f);
    f("AIPath", AIPath);
}

bool PositioningAIControl::Finished() const {
    return AIPath && !AIPath->LoopedPath && _ProgressDistance >= AIPath->Length();
}

void PositioningAIControl::onStart() { StartPositioning(); }

bool PositioningAIControl::StartPositioning() {
    // Whatever stops the driver below leaves the car held, not rolling off with
    // the last values.
    HoldStill();
    if (!AIPath) AIPath = engine::Handle<ai::AIPath>(ai::AIPath::FirstPath());
    if (!AIPath) {
        LogError("AIPath not found");
        setEnabled(false);
        return false;
    }
    if (!AIConfigAsset && !AIPath->AIConfigAsset) {
        LogError("AIConfig not found");
        setEnabled(false);
        return false;
    }
    if (!AIConfigAsset) AIConfigAsset = AIPath->AIConfigAsset;
    BaseAIConfig = AIConfigAsset->AIConfig;

    if (!BindCar()) {
        setEnabled(false);
        return false;
    }
    if (!AIPath->CanBeDriven()) {
        LogError(engine::str(typeName(), ".AIPath \"", AIPath->object().name(), "\": ", AIPath->UnusableReason(),
                             "; the car holds still"));
        // The driver stays enabled here, unlike in the cases above; RaceAIControl's fixed step
        // reads this flag to keep the car held.
        _OnUnusableRoute = true;
        return false;
    }
    _HandBrake = false;

    _ProgressPoint = Sample(0);
    const glm::vec3 here = transform().position();
    const float length = AIPath->Length();
    float best = std::numeric_limits<float>::max();
    _ProgressDistance = 0;
    // Samples every 0.5 along the route and once at or past its end, so a length of 10.2 ends with
    // a sample at 10.5. The strict comparison keeps the earlier of two equally near points.
    for (int k = 0;; ++k) {
        const float d = 0.5f * static_cast<float>(k);
        const RoutePoint p = Sample(d);
        const glm::vec3 delta = p.Position - here;
        const float sq = glm::dot(delta, delta);
        if (sq < best) {
            best = sq;
            _ProgressDistance = d;
            _ProgressPoint = p;
        }
        if (d >= length) break;
    }
    return true;
}

void PositioningAIControl::onFixedStep() { FixedUpdatePositioning(); }

void PositioningAIControl::FixedUpdatePositioning() {
    if (!AIPath) return;
    const glm::vec3 here = transform().position();
    const float speed = _Car ? _Car->CurrentSpeed() : 0.0f;
    // At least as long as the way driven in one fixed step: speed 40 at 0.02 s gives 0.8, while
    // below 25 the floor of 0.5 holds.
    const float step = std::max(0.5f, speed * engine::Time::fixedDeltaTime());
    while (glm::dot(_ProgressPoint.Position - here, _ProgressPoint.Direction) < 0) {
        _ProgressDistance += step;
        _ProgressPoint = Sample(_ProgressDistance);
    }
    SpeedLimit = _ProgressPoint.SpeedLimit;
}

}  // namespace ai
