/*
 * Steers and paces a car along its route among other vehicles. After the progress point has moved,
 * ForwardMove turns the aim points, the speed limit and the stored ray results into pedals, hand
 * brake and steering; the rays are cast afterwards, each set on its own delay, so driving works
 * from the results of an earlier step. The lateral offset ties the two together: the rays choose
 * its goal, and it moves there faster the nearer the body ahead is.
 */
#include "ai/race_ai_control.h"

#include <algorithm>

#include "ai/drive_math.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "vehicle/car_controller.h"

namespace ai {

void RaceAIControl::onStart() {
    if (!StartPositioning()) return;
    const auto* asset = dynamic_cast<const RaceAIConfigAsset*>(AIConfigAsset.get());
    RaceAIConfig = asset ? asset->RaceAIConfig : ai::RaceAIConfig{};
    StartHits();
    // A car placed beside its route line (a grid slot) starts in its own lane
    // and returns to the line as a clear line lets it. From an offset of 0 every
    // car of a grid would steer for the line at once, across its neighbours.
    const glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), engine::safeNormalize(_ProgressPoint.Direction));
    // Positive to the right: for a route running along +z, right is +x. A car 5 to the right where
    // the overtaking width is 3 starts with an offset of 3.
    const float beside = glm::dot(transform().position() - _ProgressPoint.Position, right);
    _CurrentHorizontalOffset = std::min(std::max(beside, -_ProgressPoint.OvertakeZoneLeft), _ProgressPoint.OvertakeZoneRight);
}

// Places the ray origins in the car's own space. It reads the bound car and the config, so onStart
// calls it after both are set.
void RaceAIControl::StartHits() {
    const engine::Bounds& b = _Car->Bounds();
    const glm::vec3 s = b.size(), c = b.center;
    const float h = RaceAIConfig.HitPointHeight;
    MainHitPoints[0] = {-(s.x / 2 + RaceAIConfig.OffsetForMainHitPoints), h, s.z / 2};
    MainHitPoints[1] = {s.x / 2 + RaceAIConfig.OffsetForMainHitPoints, h, s.z / 2};
    MainHitPoints[2] = {c.x, h, s.z / 2 + 1};
    AdditionalHitPoints[0] = {-(s.x / 2 + RaceAIConfig.OffsetForAdditionalHitPoints), h, -s.z / 2};
    AdditionalHitPoints[1] = {s.x / 2 + RaceAIConfig.OffsetForAdditionalHitPoints, h, -s.z / 2};
}

void RaceAIControl::onFixedStep() {
    if (_OnUnusableRoute || !_Car || !AIPath) {
        HoldStill();
        return;
    }
    // Also releases a hand brake set in an earlier step; ForwardMove puts it on again if the car
    // is to stand.
    _HandBrake = Finished();
    if (_HandBrake) {
        _Horizontal = 0;
        SetVertical(0);
        return;
    }
    FixedUpdatePositioning();
    if (Reverse) {
        ReverseMove();
        return;
    }
    ForwardMove();
    UpdateMainHits();
    UpdateAdditionalHits();
}

void RaceAIControl::ForwardMove() {
    const float v = _Car->CurrentSpeed();
    _TargetPoint = Sample(_ProgressDistance + OffsetToTargetPoint() + SpeedFactorToTargetPoint() * v);
    _TurnPredictionPoint = Sample(_ProgressDistance + OffsetTurnPrediction() + SpeedFactorToTurnPrediction() * v);

    const float a = std::fabs(SignedAngleTo(transform(), _TurnPredictionPoint.Position));
    const float k = TurnFactor(a, LookAngleSppedFactor());
    float target = TurnSpeed(k, MinSpeed(), SpeedLimit, MaxSpeed());
    if (AheadRB)
        target = FollowSpeed(target, glm::length(AheadRB->velocity()), DistanceToAheadCollider, Aggressiveness(),
                             ObstacleHitDistance());
    const float goal = std::min(SpeedLimit, target);
    if (HoldsStill(goal, PedalSpeed())) {
        SetVertical(0);
        _HandBrake = true;
    } else {
        SetVertical(_Grip.Limit(RacePedal(SpeedRatio(goal, PedalSpeed())), GripReading::of(*_Car),
                                engine::Time::fixedDeltaTime()));
    }

    const float left = _TargetPoint.OvertakeZoneLeft, right = _TargetPoint.OvertakeZoneRight;
    const float r = LateralGoal(left, right);
    // With a body 5 away and a range of 20 the offset moves at 0.75 of its full rate; with no body
    // ahead, at 0.2.
    const float urgency = AheadRB ? 1 - DistanceToAheadCollider / ObstacleHitDistance() : 0.2f;
    const float step = urgency * engine::Time::fixedDeltaTime() * RaceAIConfig.ChangeHorizontalOffsetSpeed;
    _CurrentHorizontalOffset = std::min(std::max(engine::moveTowards(_CurrentHorizontalOffset, r, step), -left), right);

    // This cross product points left, so the minus sign makes a positive offset shift the aim to
    // the right.
    HorizontalOffset = glm::cross(engine::safeNormalize(_TargetPoint.Direction), glm::vec3(0, 1, 0)) *
                       -_CurrentHorizontalOffset;
    const float angle = SignedAngleTo(transform(), _TargetPoint.Position + HorizontalOffset);
    _Horizontal = SteerInput(angle, _Car->Steer.MaxSteerAngle, SetSteerAngleMultiplayer());

    StuckTestAndReverse();
}

float RaceAIControl::LateralGoal(float left, float right) const {
    const bool l = MainHits[0].Hit, rr = MainHits[1].Hit, c = MainHits[2].Hit;
    if (l && rr) {
        // Both corners blocked: swerve away from the nearer hit, and left if they are equally
        // near.
        if (OffsetToTargetPoint() != 0) return MainHits[0].Distance < MainHits[1].Distance ? right : -left;
        return -left;
    }
    if (l) return right;
    if (rr) return -left;
    // Centre ray alone: keep to the side the car is already on; an offset of exactly 0 goes left.
    if (c) return _CurrentHorizontalOffset > 0 ? right : -left;
    // Return to the line when the rear ray on the line's side is clear, else hold the present
    // offset.
    if ((!AdditionalHits[0].Hit && _CurrentHorizontalOffset > 0) || (!AdditionalHits[1].Hit && _CurrentHorizontalOffset < 0))
        return 0;
    return _CurrentHorizontalOffset;
}

void RaceAIControl::UpdateMainHits() {
    const float now = engine::Time::time();
    if (now - LastMainHitsTime < RaceAIConfig.MainHitDellayTime) return;
    AheadRB.reset();
    LastMainHitsTime = now;
    DistanceToAheadCollider = std::numeric_limits<float>::max();
    const engine::Transform& t = transform();
    const float reach = RaceAIConfig.ObstacleHitDistance;
    for (std::size_t i = 0; i < MainHits.size(); ++i) {
        const glm::vec3& p = MainHitPoints[i];
        // A positive factor turns the corner rays inward: x 1, factor 2 and reach 20 cross the
        // car's middle 10 ahead of the nose.
        const glm::vec3 dir =
            t.transformDirection(engine::safeNormalize({-p.x * RaceAIConfig.OffsetForMainHitDirections, 0, reach}));
        MainHits[i].Cast(scene(), t.transformPoint(p), dir, i == 2 ? reach * 0.5f : reach, RaceAIConfig.ObstacleHitMask);
        // The nearest hit decides, so a static obstacle closer than another car leaves AheadRB
        // empty and that car is not followed.
        if (MainHits[i].Hit && MainHits[i].Distance < DistanceToAheadCollider) {
            DistanceToAheadCollider = MainHits[i].Distance;
            AheadRB = MainHits[i].Body;
        }
    }
}

void RaceAIControl::UpdateAdditionalHits() {
    const float now = engine::Time::time();
    if (now - LastAdditionalHitsTime < RaceAIConfig.AdditionalHitDellayTime) return;
    LastAdditionalHitsTime = now;
    const engine::Transform& t = transform();
    // The ray starts at the tail, so the car's own length is added to let it reach the full hit
    // distance past the nose.
    const float length = RaceAIConfig.ObstacleHitDistance + _Car->Bounds().size().z;
    for (std::size_t i = 0; i < AdditionalHits.size(); ++i)
        AdditionalHits[i].Cast(scene(), t.transformPoint(AdditionalHitPoints[i]), t.forward(), length,
                               RaceAIConfig.ObstacleHitMask);
}

}  // namespace ai
