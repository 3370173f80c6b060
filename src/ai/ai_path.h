#pragma once
// A route for AI drivers: waypoints in driving order, each with the widths that
// drivers may use to either side of the route line and a speed limit, smoothed
// into a uniform Catmull-Rom spline and answered by distance along the route.
// Waypoint positions and their cumulative straight-line distances are cached
// once when the route is created; moving the waypoint objects later changes
// nothing.
//
// Every route of a scene registers in AIPaths; the first one created after the
// routes of an earlier scene are gone is FirstPath, the default route.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace ai {

class BaseAIConfigAsset;

struct WaypointData {
    engine::Handle<engine::SceneObject> Point;
    float OvertakeZoneLeft = 0;   // metres to the left of the route line
    float OvertakeZoneRight = 0;  // metres to the right
    float SpeedLimit = 0;         // m/s, clamped to 0..MaxSpeedLimit when the route is created

    WaypointData() = default;
    WaypointData(engine::SceneObject* point, float left, float right, float speedLimit)
        : Point(point), OvertakeZoneLeft(left), OvertakeZoneRight(right), SpeedLimit(speedLimit) {}

    // Of Point, or the origin when it is not set.
    glm::vec3 position() const;
    glm::vec3 localPosition() const;

    void reflect(engine::Fields& f) {
        f("Point", Point);
        f("OvertakeZoneLeft", OvertakeZoneLeft);
        f("OvertakeZoneRight", OvertakeZoneRight);
        f("SpeedLimit", SpeedLimit);
    }
};

// One sample of a route.
struct RoutePoint {
    glm::vec3 Position{0.0f};
    glm::vec3 Direction{0.0f};  // unit direction of travel; zero at the end of an open route
    float OvertakeZoneLeft = 0;
    float OvertakeZoneRight = 0;
    float SpeedLimit = 0;

    RoutePoint() = default;
    RoutePoint(const glm::vec3& position, const glm::vec3& direction, float left, float right, float speedLimit)
        : Position(position), Direction(direction), OvertakeZoneLeft(left), OvertakeZoneRight(right),
          SpeedLimit(speedLimit) {}
};

class AIPath : public engine::Component {
    SANDBOX_COMPONENT(AIPath)
public:
    bool LoopedPath = true;
    float MaxSpeedLimit = 150;
    engine::Handle<BaseAIConfigAsset> AIConfigAsset;  // for drivers on this route that have none of their own
    std::vector<WaypointData> Waypoints;

    static std::vector<engine::Handle<AIPath>>& AIPaths();
    static AIPath* FirstPath();

    int PointsCount = 0;
    std::vector<glm::vec3> Points;   // waypoint positions, the first again at the end of a loop
    std::vector<float> Distances;    // route distance of each entry of Points
    float Length() const { return _Length; }

    // Working state of the last GetRoutePosition.
    int P0n = 0, P1n = 0, P2n = 0, P3n = 0;
    float I = 0;
    glm::vec3 P0{0.0f}, P1{0.0f}, P2{0.0f}, P3{0.0f};

    engine::SceneObject* GetLastPoint() const;

    // A route can be evaluated along its curve once it has a cache of at least
    // two waypoints and a length above 0. Any other route answers its first
    // waypoint (or the origin) for every distance, and drivers on it hold still.
    bool CanBeDriven() const { return !Distances.empty() && _Length > 0; }
    // Why the route cannot be driven, for the drivers' messages; empty when it can.
    std::string UnusableReason() const;

    RoutePoint GetRoutePoint(float dist);
    glm::vec3 GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight, float& speedLimit);
    static glm::vec3 CatmullRom(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
                                float i);
    void CachePositionsAndDistances();

    void onCreate() override;
    void reflect(engine::Fields& f) override;

private:
    void ClampSpeedLimits();
    void WarnOfZeroLengthSegments() const;
    // The values of waypoint 0 (zeros without waypoints), for routes that cannot be driven.
    glm::vec3 FirstWaypointValues(float& left, float& right, float& speedLimit) const;

    float _Length = 0;
    bool distancesSorted_ = false;  // Distances ascend (so they can be searched by halves)
};

}  // namespace ai
