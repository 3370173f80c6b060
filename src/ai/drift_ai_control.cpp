/*
 * Drives the car from route samples and one forward ray. Each fixed step updates the progress
 * along the route, then either counts down a reverse manoeuvre or runs ForwardMove followed by
 * UpdateMainHit. The ray comes last, so ForwardMove works with what an earlier step found, and no
 * ray is cast while reversing.
 */
#include "ai/drift_ai_control.h"

#include <algorithm>

#include "ai/drive_math.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "vehicle/car_controller.h"

namespace ai {

void DriftAIControl::onStart() {
    if (!StartPositioning()) return;
    const auto* asset = dynamic_cast<const DriftAIConfigAsset*>(AIConfigAsset.get());
    DriftAIConfig = asset ? asset->DriftAIConfig : ai::DriftAIConfig{};
    StartHits();
}

void DriftAIControl::StartHits() {
    const glm::vec3 s = _Car->Bounds().size();
    // Half the largest dimension plus 0.5 m starts the ray beyond the car's own body: a car 4.4 m
    // long gives 2.7.
    StartPointDistance = std::max({s.x, s.y, s.z}) * 0.5f + 0.5f;
}

void DriftAIControl::onFixedStep() {
    if (_OnUnusableRoute || !_Car || !AIPath || Finished()) {
        HoldStill();
        return;
    }
    FixedUpdatePositioning();
    if (Reverse) {
        ReverseMove();
        return;
    }
    ForwardMove();
    UpdateMainHit();
}

void DriftAIControl::ForwardMove() {
    const float v = _Car->CurrentSpeed();
    _TargetPoint = Sample(_ProgressDistance + OffsetToTargetPoint() + SpeedFactorToTargetPoint() * v);
    _TurnPredictionPoint = Sample(_ProgressDistance + OffsetTurnPrediction() + SpeedFactorToTurnPrediction() * v);
    _TargetPointResult = (_TargetPoint.Position + _TurnPredictionPoint.Position) * 0.5f;

    const float angle = SignedAngleTo(transform(), _TargetPointResult);
    const float a = std::fabs(angle);
    const float k = TurnFactor(a, LookAngleSppedFactor());
    float target = TurnSpeed(k, MinSpeed(), MaxSpeed(), MaxSpeed());
    if (AheadRB)
        target = std::min(target, engine::lerp(glm::length(AheadRB->velocity()), target,
                                               DistanceToAheadRB / ObstacleHitDistance()));
    const float goal = std::min(target, SpeedLimit);
    if (HoldsStill(goal, PedalSpeed())) {
        SetVertical(0);
        _HandBrake = true;
    } else {
        const DriftPedal p = DriftPedalFor(a, LookAngleSppedFactor(), SpeedRatio(goal, PedalSpeed()));
        _HandBrake = p.handBrake;
        SetVertical(p.pedal);
    }
    _Horizontal = SteerInput(angle, _Car->Steer.MaxSteerAngle, SetSteerAngleMultiplayer());

    StuckTestAndReverse();
}

void DriftAIControl::UpdateMainHit() {
    const float now = engine::Time::time();
    // Between casts AheadRB and DistanceToAheadRB keep the last result. The initial
    // LastMainHitTime lies so far back that the first call casts at once.
    if (now - LastMainHitTime < HitDellayTime()) return;
    AheadRB.reset();
    LastMainHitTime = now;
    DistanceToAheadRB = std::numeric_limits<float>::max();
    const engine::Transform& t = transform();
    const engine::RigidBody* rb = _Car->RB();
    const glm::vec3 motion = rb ? engine::safeNormalize(rb->velocity()) : glm::vec3(0.0f);
    // Not normalised again: shorter while the car slides.
    const glm::vec3 d = (t.forward() + motion) * 0.5f;
    const glm::vec3 origin = t.transformPoint({0, HitPointHeight(), 0}) + d * StartPointDistance;
    MainHit.Cast(scene(), origin, d, ObstacleHitDistance(), ObstacleHitMask());
    if (MainHit.Hit) {
        DistanceToAheadRB = MainHit.Distance;
        AheadRB = MainHit.Body;
    }
}

}  // namespace ai
