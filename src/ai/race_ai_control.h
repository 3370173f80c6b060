#pragma once
// The racing driver: as fast along its route as the speed limits and the coming
// turn allow; it follows slower vehicles found by its front rays and swerves
// within the route's overtaking widths around what its corner rays find, its
// rear rays keeping it from cutting back onto the route line beside something.

#include <array>
#include <limits>

#include "ai/grip_guard.h"
#include "ai/positioning_ai_control.h"
#include "ai/ray_result.h"

namespace ai {

class RaceAIControl : public PositioningAIControl {
    SANDBOX_COMPONENT(RaceAIControl)
public:
    ai::RaceAIConfig RaceAIConfig;

    const RoutePoint& TargetPoint() const { return _TargetPoint; }
    const RoutePoint& TurnPredictionPoint() const { return _TurnPredictionPoint; }
    float CurrentHorizontalOffset() const { return _CurrentHorizontalOffset; }
    glm::vec3 HorizontalOffset{0.0f};
    engine::Handle<engine::RigidBody> AheadRB;
    float DistanceToAheadCollider = std::numeric_limits<float>::max();
    std::array<RayResult, 3> MainHits;        // 0 left corner, 1 right corner, 2 centre
    std::array<RayResult, 2> AdditionalHits;  // 0 left rear, 1 right rear
    std::array<glm::vec3, 3> MainHitPoints{};
    std::array<glm::vec3, 2> AdditionalHitPoints{};
    float LastMainHitsTime = -std::numeric_limits<float>::max();
    float LastAdditionalHitsTime = -std::numeric_limits<float>::max();

    float Aggressiveness() const { return RaceAIConfig.Aggressiveness; }
    float ObstacleHitDistance() const { return RaceAIConfig.ObstacleHitDistance; }

    void onStart() override;
    void onFixedStep() override;

    void ForwardMove();
    void StartHits();
    void UpdateMainHits();
    void UpdateAdditionalHits();

    // Where the car wants to be beside the route line (metres, + right), from the
    // latest ray results and the overtaking widths at the aim point.
    float LateralGoal(float left, float right) const;

private:
    RoutePoint _TargetPoint;
    RoutePoint _TurnPredictionPoint;
    float _CurrentHorizontalOffset = 0;
    GripGuard _Grip;  // the pedals kept inside what the tyres hold
};

}  // namespace ai
