#pragma once
// An AI driver on a route: it finds its route and tuning before the first
// frame, starts at the route distance nearest the car and moves a progress
// point along the route that stays on or just ahead of the car.

#include "ai/ai_path.h"
#include "ai/base_ai_control.h"

namespace ai {

class PositioningAIControl : public BaseAIControl {
    SANDBOX_COMPONENT(PositioningAIControl)
public:
    engine::Handle<ai::AIPath> AIPath;  // FirstPath when not set
    float SpeedLimit = 0;               // the route's limit at the progress point

    float ProgressDistance() const { return _ProgressDistance; }
    const RoutePoint& ProgressPoint() const { return _ProgressPoint; }
    // On an open route, once the progress point reached its end; never on a loop.
    bool Finished() const;
    // The start step found a route that cannot be driven (see AIPath::CanBeDriven):
    // the car holds still with the hand brake on, as it does when its route is
    // destroyed under it.
    bool OnUnusableRoute() const { return _OnUnusableRoute; }

    bool IsPositioningDriver() const override { return true; }

    void onStart() override;
    void onFixedStep() override;
    void reflect(engine::Fields& f) override;

protected:
    // The start step; false when it disabled the driver or left it holding still.
    bool StartPositioning();
    void FixedUpdatePositioning();
    RoutePoint Sample(float distance) { return AIPath->GetRoutePoint(distance); }

    float _ProgressDistance = 0;
    RoutePoint _ProgressPoint;
    bool _OnUnusableRoute = false;
};

}  // namespace ai
