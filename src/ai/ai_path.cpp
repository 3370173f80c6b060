/*
 * Turns waypoints into a curve that is sampled by distance. onCreate puts the route in a static
 * list, builds the Points and Distances caches, clamps the speed limits and logs what makes the
 * route unusable. After that GetRoutePosition wraps or caps a distance, finds its segment in
 * Distances and blends both the waypoint values and the spline by the same fraction, and
 * GetRoutePoint calls it twice to add a direction. Sampling writes member fields, so two threads
 * must not sample one route at the same time.
 */
#include "ai/ai_path.h"

#include <algorithm>
#include <cmath>

#include "ai/ai_config.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace ai {

glm::vec3 WaypointData::position() const { return Point ? Point->transform().position() : glm::vec3(0.0f); }

glm::vec3 WaypointData::localPosition() const {
    return Point ? Point->transform().localPosition() : glm::vec3(0.0f);
}

std::vector<engine::Handle<AIPath>>& AIPath::AIPaths() {
    static std::vector<engine::Handle<AIPath>> paths;
    return paths;
}

namespace {
engine::Handle<AIPath>& firstPathSlot() {
    static engine::Handle<AIPath> first;
    return first;
}
}  // namespace

// The slot is filled only in onCreate when the list is empty, so if the first route goes while
// others remain, none of them takes its place.
AIPath* AIPath::FirstPath() { return firstPathSlot().get(); }

void AIPath::reflect(engine::Fields& f) {
    f("LoopedPath", LoopedPath);
    f("MaxSpeedLimit", MaxSpeedLimit);
    f("AIConfigAsset", AIConfigAsset);
    f("Waypoints", Waypoints);
}

engine::SceneObject* AIPath::GetLastPoint() const { return Waypoints.empty() ? nullptr : Waypoints.back().Point.get(); }

void AIPath::onCreate() {
    auto& paths = AIPaths();
    // Purging comes before the empty() test, because leftover handles of an earlier scene would
    // otherwise keep this route from becoming the default.
    std::erase_if(paths, [](const engine::Handle<AIPath>& p) { return p.missing(); });
    if (paths.empty()) firstPathSlot() = engine::Handle<AIPath>(this);
    paths.emplace_back(this);
    // The checks further down read the cache, so it is built first. With fewer than two waypoints
    // it stays empty and _Length stays 0, which is what CanBeDriven tests.
    if (Waypoints.size() > 1) CachePositionsAndDistances();
    PointsCount = static_cast<int>(Waypoints.size());
    ClampSpeedLimits();
    WarnOfZeroLengthSegments();
    if (const std::string reason = UnusableReason(); !reason.empty())
        engine::log::error(engine::str("[", object().name(), "] AIPath.Waypoints: ", reason,
                                       "; drivers on this route hold still"));
}

void AIPath::ClampSpeedLimits() {
    if (!(MaxSpeedLimit >= 0)) {
        engine::log::error(engine::str("[", object().name(), "] AIPath.MaxSpeedLimit is ", MaxSpeedLimit,
                                       ": every speed limit of the route is 0"));
        MaxSpeedLimit = 0;
    }
    for (std::size_t i = 0; i < Waypoints.size(); ++i) {
        float& limit = Waypoints[i].SpeedLimit;
        // NaN needs its own branch, since std::max(NaN, 0.0f) returns the NaN. A negative limit is
        // only logged here; the clamp below raises it to 0.
        if (std::isnan(limit)) {
            engine::log::error(engine::str("[", object().name(), "] AIPath.Waypoints[", i,
                                           "].SpeedLimit is not a number: 0 is used"));
            limit = 0;
        } else if (limit < 0) {
            engine::log::warning(engine::str("[", object().name(), "] AIPath.Waypoints[", i, "].SpeedLimit ", limit,
                                             " is negative: 0 is used"));
        }
        limit = std::min(std::max(limit, 0.0f), MaxSpeedLimit);
    }
}

void AIPath::WarnOfZeroLengthSegments() const {
    const std::size_t n = Points.size();
    // A loop has one entry more than it has waypoints, so the modulo names waypoint 0 as the end
    // of the closing segment.
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (Distances[i + 1] == Distances[i])
            engine::log::warning(engine::str("[", object().name(), "] AIPath.Waypoints[", (i + 1) % Waypoints.size(),
                                             "] is at the same place as Waypoints[", i,
                                             "]: a segment of length 0"));
}

std::string AIPath::UnusableReason() const {
    if (Waypoints.size() < 2) return engine::str(Waypoints.size(), " waypoint(s), a route needs at least 2");
    if (!(_Length > 0)) return "every waypoint is at the same place, the route has length 0";
    return {};
}

void AIPath::CachePositionsAndDistances() {
    const std::size_t n = Waypoints.size();
    Points.clear();
    Distances.clear();
    Points.reserve(n + 1);
    Distances.reserve(n + 1);
    float sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        Points.push_back(Waypoints[i].position());
        Distances.push_back(sum);
        // The modulo also measures the way from the last waypoint back to the first, but only a
        // loop stores that sum. Gaps of 30 and 40 m and a way back of 50 m give 0, 30, 70, 120 for
        // a loop and 0, 30, 70 for an open route, whose length is then 70.
        sum += glm::distance(Waypoints[i].position(), Waypoints[(i + 1) % n].position());
    }
    if (LoopedPath) {
        Distances.push_back(sum);
        Points.push_back(Waypoints[0].position());
    }
    _Length = Distances.empty() ? 0.0f : Distances.back();
    // A waypoint at a position that is not a number leaves distances that are
    // not ordered; those keep the plain scan.
    distancesSorted_ = std::all_of(Distances.begin(), Distances.end(), [](float x) { return std::isfinite(x); }) &&
                       std::is_sorted(Distances.begin(), Distances.end());
}

glm::vec3 AIPath::FirstWaypointValues(float& left, float& right, float& speedLimit) const {
    if (Waypoints.empty()) {
        left = right = speedLimit = 0;
        return glm::vec3(0.0f);
    }
    const WaypointData& w = Waypoints.front();
    left = w.OvertakeZoneLeft;
    right = w.OvertakeZoneRight;
    speedLimit = w.SpeedLimit;
    return Points.empty() ? w.position() : Points.front();
}

glm::vec3 AIPath::GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight, float& speedLimit) {
    // Without a cache there is nothing to interpolate, and wrapping into a length
    // of 0 would never settle.
    if (!CanBeDriven() || !std::isfinite(dist)) return FirstWaypointValues(overtakeZoneLeft, overtakeZoneRight, speedLimit);

    const int n = PointsCount;
    const int count = static_cast<int>(Distances.size());
    const float d = LoopedPath ? engine::repeat(dist, _Length) : std::min(dist, _Length);

    // The first entry past d: the cumulative distances never decrease, so a
    // binary search finds the same entry a scan from the start would.
    int i = 0;
    if (distancesSorted_)
        i = static_cast<int>(std::upper_bound(Distances.begin(), Distances.end(), d) - Distances.begin());
    else
        while (i < count && !(Distances[static_cast<std::size_t>(i)] > d)) ++i;

    P1n = (i - 1 + n) % n;
    P2n = i % n;
    I = engine::inverseLerp(Distances[static_cast<std::size_t>(P1n)], Distances[static_cast<std::size_t>(i % count)], d);

    const WaypointData& a = Waypoints[static_cast<std::size_t>(P1n)];
    const WaypointData& b = Waypoints[static_cast<std::size_t>(P2n)];
    overtakeZoneLeft = engine::lerp(a.OvertakeZoneLeft, b.OvertakeZoneLeft, I);
    overtakeZoneRight = engine::lerp(a.OvertakeZoneRight, b.OvertakeZoneRight, I);
    speedLimit = engine::lerp(a.SpeedLimit, b.SpeedLimit, I);

    if (LoopedPath) {
        P3n = (i + 1) % n;
        P0n = (i - 2 + n) % n;
    } else {
        P0n = std::max(i - 2, 0);
        P3n = std::min(i + 1, static_cast<int>(Points.size()) - 1);
    }
    P0 = Points[static_cast<std::size_t>(P0n)];
    P1 = Points[static_cast<std::size_t>(P1n)];
    P2 = Points[static_cast<std::size_t>(P2n)];
    P3 = Points[static_cast<std::size_t>(P3n)];
    return CatmullRom(P0, P1, P2, P3, I);
}

glm::vec3 AIPath::CatmullRom(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
                             float i) {
    // The curve passes through p1 at i = 0 and p2 at i = 1, while p0 and p3 only shape it in
    // between. Halfway the weights are -1/16, 9/16, 9/16 and -1/16.
    const float i2 = i * i, i3 = i2 * i;
    return 0.5f * (2.0f * p1 + (p2 - p0) * i + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * i2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * i3);
}

RoutePoint AIPath::GetRoutePoint(float dist) {
    float left = 0, right = 0, limit = 0, unused = 0;
    const glm::vec3 position = GetRoutePosition(dist, left, right, limit);
    const glm::vec3 ahead = GetRoutePosition(dist + 0.1f, unused, unused, unused);
    const glm::vec3 delta = ahead - position;
    const glm::vec3 direction = glm::dot(delta, delta) > 0 ? glm::normalize(delta) : glm::vec3(0.0f);
    return RoutePoint(position, direction, left, right, limit);
}

}  // namespace ai
