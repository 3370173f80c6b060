#pragma once
// The drifting driver: it aims between a near and a far route sample, keeps
// its speed up through turns and, when a turn is sharp and the car too fast,
// pulls the hand brake instead of braking so that the car slides through. One
// ray along the mean of its heading and its motion finds vehicles to slow for.

#include <limits>

#include "ai/positioning_ai_control.h"
#include "ai/ray_result.h"

namespace ai {

class DriftAIControl : public PositioningAIControl {
    SANDBOX_COMPONENT(DriftAIControl)
public:
    ai::DriftAIConfig DriftAIConfig;

    const glm::vec3& TargetPointResult() const { return _TargetPointResult; }
    const RoutePoint& TargetPoint() const { return _TargetPoint; }
    const RoutePoint& TurnPredictionPoint() const { return _TurnPredictionPoint; }
    engine::Handle<engine::RigidBody> AheadRB;
    float DistanceToAheadRB = std::numeric_limits<float>::max();
    RayResult MainHit;
    float LastMainHitTime = -std::numeric_limits<float>::max();
    float StartPointDistance = 0;  // ray start ahead of the car's origin

    float ObstacleHitDistance() const { return DriftAIConfig.ObstacleHitDistance; }
    float HitPointHeight() const { return DriftAIConfig.HitPointHeight; }
    engine::LayerMask ObstacleHitMask() const { return DriftAIConfig.ObstacleHitMask; }
    float HitDellayTime() const { return DriftAIConfig.HitDellayTime; }

    void onStart() override;
    void onFixedStep() override;

    void ForwardMove();
    void StartHits();
    void UpdateMainHit();

protected:
    float ReversePedal() const override { return -1; }

private:
    glm::vec3 _TargetPointResult{0.0f};
    RoutePoint _TargetPoint;
    RoutePoint _TurnPredictionPoint;
};

}  // namespace ai
