#pragma once
// The chasing driver, without a route: it waits with the hand brake on until it
// notices its target (close by, or seen in front along a clear line of sight),
// then drives at a point ahead of the target's extrapolated motion, slowing for
// sharp turns. It never gives a pursuit up.

#include <limits>

#include "ai/base_ai_control.h"
#include "ai/ray_result.h"
#include "engine/physics/rigid_body.h"

namespace ai {

class PursuitAIControl : public BaseAIControl {
    SANDBOX_COMPONENT(PursuitAIControl)
public:
    engine::Handle<engine::RigidBody> TargetRB;
    ai::PursuitAIConfig PursuitAIConfig;
    glm::vec3 TargetPoint{0.0f};
    glm::vec3 TurnPredictionPoint{0.0f};
    float VisibilityAreaIgnoreObstacleSqr = 0;
    float LastHitTime = -std::numeric_limits<float>::max();
    float StartHitPointDistance = 0;
    RayResult Hit;
    bool InPursuit = false;

    engine::LayerMask ObstacleHitMask() const { return PursuitAIConfig.ObstacleHitMask; }
    float HitPointHeight() const { return PursuitAIConfig.HitPointHeight; }
    float VisibilityArea() const { return PursuitAIConfig.VisibilityArea; }
    float VisibilityAreaIgnoreObstacle() const { return PursuitAIConfig.VisibilityAreaIgnoreObstacle; }
    float HitDellayTime() const { return PursuitAIConfig.HitDellayTime; }

    void onStart() override;
    void onFixedStep() override;
    void reflect(engine::Fields& f) override;

    void ForwardMove();
    void UpdateHit();
};

}  // namespace ai
