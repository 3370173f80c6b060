/*
 * Chases another body in two states, waiting and pursuing, told apart by InPursuit. Each fixed
 * step drives first and looks second, so a target noticed in one step is first chased in the next;
 * while the car is backing up, neither happens. Driving works from two points led by the target's
 * velocity: one is steered for, the other shows how sharp the coming turn is and so sets the
 * speed.
 */
#include "ai/pursuit_ai_control.h"

#include <algorithm>

#include "ai/drive_math.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "vehicle/car_controller.h"

namespace ai {

void PursuitAIControl::reflect(engine::Fields& f) {
    BaseAIControl::reflect(f);
    f("TargetRB", TargetRB);
}

void PursuitAIControl::onStart() {
    HoldStill();
    BaseAIControl::onStart();
    if (!_Car) return;
    const auto* asset = dynamic_cast<const PursuitAIConfigAsset*>(AIConfigAsset.get());
    // A config asset of another type leaves the defaults in place, so the driver still runs.
    PursuitAIConfig = asset ? asset->PursuitAIConfig : ai::PursuitAIConfig{};
    VisibilityAreaIgnoreObstacleSqr = VisibilityAreaIgnoreObstacle() * VisibilityAreaIgnoreObstacle();
    const glm::vec3 s = _Car->Bounds().size();
    // Half the longest side plus a margin: a car 4.4 long gives 2.3, which moves the start of the
    // sight ray out from the car's own middle.
    StartHitPointDistance = std::max({s.x, s.y, s.z}) * 0.5f + 0.1f;
    if (!TargetRB) LogError("PursuitAIControl.TargetRB is not set: the car waits where it is");
}

void PursuitAIControl::onFixedStep() {
    if (!_Car) return;
    if (Reverse) {
        ReverseMove();
        return;
    }
    ForwardMove();
    UpdateHit();
}

void PursuitAIControl::ForwardMove() {
    // A target that is gone leaves nothing to chase: wait as before noticing it.
    if (!InPursuit || !TargetRB) {
        HoldStill();
        return;
    }
    _HandBrake = false;
    const glm::vec3 p = TargetRB->transform().position();
    const glm::vec3 w = TargetRB->velocity();
    // The two settings add up to seconds of lead: with a sum of 0.5, a target at velocity 20 is
    // aimed at 10 ahead of itself, a standing one exactly where it is.
    TargetPoint = p + w * (OffsetToTargetPoint() + SpeedFactorToTargetPoint());
    TurnPredictionPoint = p + w * (OffsetTurnPrediction() + SpeedFactorToTurnPrediction());

    const float a = std::fabs(SignedAngleTo(transform(), TurnPredictionPoint));
    const float k = TurnFactor(a, LookAngleSppedFactor());
    float target = TurnSpeed(k, MinSpeed(), MaxSpeed(), MaxSpeed());
    if (transform().inverseTransformPoint(TargetPoint).z < 0) target = MinSpeed();

    if (HoldsStill(target, PedalSpeed())) {
        SetVertical(0);
        _HandBrake = true;
    } else {
        SetVertical(glm::clamp(SpeedRatio(target, PedalSpeed()), -1.0f, 1.0f));
    }
    _Horizontal = SteerInput(SignedAngleTo(transform(), TargetPoint), _Car->Steer.MaxSteerAngle,
                             SetSteerAngleMultiplayer());
    StuckTestAndReverse();
}

void PursuitAIControl::UpdateHit() {
    if (InPursuit || !TargetRB) return;
    const glm::vec3 here = transform().position();
    const glm::vec3 there = TargetRB->transform().position();
    const glm::vec3 delta = there - here;
    // Close by, neither the car's facing nor a clear line matters, and the delay between rays does
    // not apply.
    if (glm::dot(delta, delta) <= VisibilityAreaIgnoreObstacleSqr) {
        InPursuit = true;
        return;
    }
    const float now = engine::Time::time();
    if (now - LastHitTime < HitDellayTime()) return;
    LastHitTime = now;
    const glm::vec3 dir = engine::safeNormalize(delta);
    const glm::vec3 origin = here + dir * StartHitPointDistance + glm::vec3(0, HitPointHeight(), 0);
    Hit.Cast(scene(), origin, dir, VisibilityArea(), ObstacleHitMask());
    // A target beside or behind the car goes unnoticed, though the ray has been cast and its delay
    // has started again.
    if (glm::dot(dir, transform().forward()) <= 0) return;
    InPursuit = Hit.Hit && Hit.Body.get() == TargetRB.get();
}

}  // namespace ai
