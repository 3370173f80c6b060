// Routes: sampling by distance along looped and open routes (positions,
// directions, widths, limits, wrapping), the registry's default route, and
// routes that cannot be driven.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "ai/ai_path.h"
#include "ai/ai_types.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/engine_types.h"

namespace ai_test {
namespace {

// One waypoint of a test route. A short form such as {{5, 0, 5}} leaves widths and limit at 0.
// With hasObject false the waypoint gets a null object, and its position here is not used.
struct Point {
    glm::vec3 position;
    float left = 0, right = 0, limit = 0;
    bool hasObject = true;
};

class Routes : public ::testing::Test {
protected:
    void SetUp() override {
        engine::registerEngineTypes();
        ai::registerAITypes();
        engine::Time::reset();
        // Captured from before the runtime exists, because the tests look for messages a route
        // logs while it is being activated.
        log = std::make_unique<engine::LogCapture>();
        runtime = std::make_unique<engine::Runtime>();
    }
    // A route built the way a scene builds it: waypoints and fields first, then created.
    ai::AIPath* route(const std::vector<Point>& points, bool looped, float maxSpeedLimit = 150,
                      const char* name = "Route") {
        engine::Scene& scene = runtime->scene();
        engine::SceneObject* o = scene.createObject(name);
        // Kept inactive until fields and waypoints are complete: a route activated on an empty
        // list would be judged on 0 waypoints. Everything the tests read, from Length to the log,
        // follows the setActive(true) at the end.
        o->setActive(false);
        auto* path = o->addComponent<ai::AIPath>();
        path->LoopedPath = looped;
        path->MaxSpeedLimit = maxSpeedLimit;
        for (const Point& p : points) {
            engine::SceneObject* wp = nullptr;
            if (p.hasObject) {
                wp = scene.createObject("WP", o);
                wp->transform().setPosition(p.position);
            }
            path->Waypoints.emplace_back(wp, p.left, p.right, p.limit);
        }
        o->setActive(true);
        return path;
    }
    // Corners of a 10 m square, 30 m long when open and 40 m when looped. Neighbours differ in one
    // thing at a time: along the first side only the limit changes (20 to 30), along the second
    // only the widths (1 and 2 to 3 and 4), so a sample shows which value was blended.
    static std::vector<Point> square() {
        return {{{0, 0, 0}, 1, 2, 20}, {{0, 0, 10}, 1, 2, 30}, {{10, 0, 10}, 3, 4, 30}, {{10, 0, 0}, 3, 4, 20}};
    }

    // Declared before the runtime, so it is destroyed after it and outlives every object that may
    // still log.
    std::unique_ptr<engine::LogCapture> log;
    std::unique_ptr<engine::Runtime> runtime;
};

// The tolerance bounds each axis, not the distance between the points. A NaN coordinate fails,
// since no comparison with NaN holds.
void expectNear(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

void expectSame(const ai::RoutePoint& a, const ai::RoutePoint& b) {
    expectNear(a.Position, b.Position);
    expectNear(a.Direction, b.Direction);
    EXPECT_NEAR(a.OvertakeZoneLeft, b.OvertakeZoneLeft, 1e-4f);
    EXPECT_NEAR(a.OvertakeZoneRight, b.OvertakeZoneRight, 1e-4f);
    EXPECT_NEAR(a.SpeedLimit, b.SpeedLimit, 1e-4f);
}

TEST_F(Routes, LoopedSquareWrapsBothWays) {
    ai::AIPath* r = route(square(), true);
    ASSERT_TRUE(r->CanBeDriven());
    EXPECT_FLOAT_EQ(r->Length(), 40);
    EXPECT_EQ(r->PointsCount, 4);
    // One entry more than there are waypoints: a loop has a fourth side back to the start, which
    // also takes the length from 30 to 40. The open square has 4.
    EXPECT_EQ(r->Points.size(), 5u);
    expectSame(r->GetRoutePoint(45), r->GetRoutePoint(5));
    expectSame(r->GetRoutePoint(-5), r->GetRoutePoint(35));
    expectSame(r->GetRoutePoint(40), r->GetRoutePoint(0));
    // A thousand laps plus 12.5 m. A float of this size still holds the half exactly, so wrapping
    // brings back 12.5 without a rounding error.
    expectSame(r->GetRoutePoint(40 * 1000 + 12.5f), r->GetRoutePoint(12.5f));
}

TEST_F(Routes, OpenSquareEndsAtItsLastWaypoint) {
    ai::AIPath* r = route(square(), false);
    EXPECT_FLOAT_EQ(r->Length(), 30);
    EXPECT_EQ(r->Points.size(), 4u);
    // An open route clamps where a loop wraps: at its end and beyond, it answers the last waypoint
    // with that waypoint's limit and width. The direction is zero there, so it must not be
    // normalised blindly.
    for (float d : {30.0f, 100.0f}) {
        const ai::RoutePoint p = r->GetRoutePoint(d);
        expectNear(p.Position, {10, 0, 0});
        expectNear(p.Direction, {0, 0, 0});
        EXPECT_FLOAT_EQ(p.SpeedLimit, 20);
        EXPECT_FLOAT_EQ(p.OvertakeZoneLeft, 3);
    }
    EXPECT_EQ(r->GetLastPoint(), r->Waypoints.back().Point.get());
}

struct Sample {
    const char* name;
    bool looped;
    float distance;
    glm::vec3 position;
    glm::vec3 direction;  // compared only when not zero length, to 1e-3
    float left, right, limit;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const Sample& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from Routes.
class RouteSamples : public Routes, public ::testing::WithParamInterface<Sample> {};

TEST_P(RouteSamples, MatchTheCurve) {
    const Sample& s = GetParam();
    ai::AIPath* r = route(square(), s.looped);
    const ai::RoutePoint p = r->GetRoutePoint(s.distance);
    // Halfway along a side the curve is (9 p1 + 9 p2 - p0 - p3) / 16. An open route has no
    // neighbour beyond its ends and repeats the end waypoint: on the first side p0 = p1 = (0,0,0),
    // which gives x = -10 / 16 = -0.625, half the bulge of the loop.
    expectNear(p.Position, s.position, 1e-3f);
    if (glm::length(s.direction) > 0) {
        expectNear(p.Direction, s.direction, 2e-2f);
        EXPECT_NEAR(glm::length(p.Direction), 1, 1e-4f);
    }
    // Widths and limit do not follow the bulge. Midway they are the mean of both ends: the top
    // side's left width is (1 + 3) / 2 = 2, the first side's limit (20 + 30) / 2 = 25.
    EXPECT_NEAR(p.OvertakeZoneLeft, s.left, 1e-4f);
    EXPECT_NEAR(p.OvertakeZoneRight, s.right, 1e-4f);
    EXPECT_NEAR(p.SpeedLimit, s.limit, 1e-4f);
}

// Midway along a side of the looped square the uniform Catmull-Rom bulges out:
// 0.5 * (2 p1 + (p2 - p0) / 2 + (2 p0 - 5 p1 + 4 p2 - p3) / 4 + (-p0 + 3 p1 - 3 p2 + p3) / 8).
// For the side from (0,0,0) to (0,0,10) with p0 = (10,0,0) and p3 = (10,0,10) that is (-1.25, 0, 5).
INSTANTIATE_TEST_SUITE_P(
    Square, RouteSamples,
    ::testing::Values(
        Sample{"LoopStart", true, 0, {0, 0, 0}, {0, 0, 0}, 1, 2, 20},
        Sample{"LoopOnAWaypoint", true, 10, {0, 0, 10}, {0, 0, 0}, 1, 2, 30},
        Sample{"LoopMidSide", true, 5, {-1.25f, 0, 5}, {0, 0, 1}, 1, 2, 25},
        Sample{"LoopMidTopSide", true, 15, {5, 0, 11.25f}, {1, 0, 0}, 2, 3, 30},
        Sample{"LoopClosingSide", true, 35, {5, 0, -1.25f}, {-1, 0, 0}, 2, 3, 20},
        Sample{"OpenMidFirstSide", false, 5, {-0.625f, 0, 5}, {0, 0, 0}, 1, 2, 25},
        Sample{"OpenMidLastSide", false, 25, {10.625f, 0, 5}, {0, 0, 0}, 3, 4, 25},
        Sample{"OpenBeforeStart", false, -3, {0, 0, 0}, {0, 0, 0}, 1, 2, 20}),
    [](const auto& p) { return std::string(p.param.name); });

// The outer points p0 and p3 only shape the bend. As t = 0 gives p1 and t = 1 gives p2,
// consecutive segments meet exactly at the waypoint they share.
TEST_F(Routes, CatmullRomPassesThroughItsInnerPoints) {
    const glm::vec3 p0(-3, 1, 2), p1(0, 0, 0), p2(4, 2, 1), p3(9, -1, 5);
    expectNear(ai::AIPath::CatmullRom(p0, p1, p2, p3, 0), p1);
    expectNear(ai::AIPath::CatmullRom(p0, p1, p2, p3, 1), p2);
    // On a straight line of evenly spaced points the curve is the line itself.
    expectNear(ai::AIPath::CatmullRom({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 0.25f), {1.25f, 0, 0});
}

TEST_F(Routes, SpeedLimitsAreClampedIntoRange) {
    ai::AIPath* r = route({{{0, 0, 0}, 0, 0, 200}, {{0, 0, 10}, 0, 0, -5}, {{0, 0, 20}, 0, 0, 40}}, false);
    // The range runs from 0 to the route's MaxSpeedLimit, here route()'s default of 150. The
    // clamped value is written back into the waypoint itself: 200 becomes 150 and -5 becomes 0.
    EXPECT_FLOAT_EQ(r->Waypoints[0].SpeedLimit, 150);
    EXPECT_FLOAT_EQ(r->Waypoints[1].SpeedLimit, 0);
    EXPECT_FLOAT_EQ(r->Waypoints[2].SpeedLimit, 40);
    EXPECT_TRUE(log->contains(engine::LogLevel::Warning, "[Route] AIPath.Waypoints[1].SpeedLimit -5 is negative"));
}

TEST_F(Routes, WaypointWithoutAnObjectIsTheOrigin) {
    ai::AIPath* r = route({{{5, 0, 5}}, {{0, 0, 0}, 0, 0, 0, false}, {{0, 0, 10}}}, false);
    expectNear(r->Waypoints[1].position(), {0, 0, 0});
    // The first side runs from (5,0,5) to the origin, so the second waypoint lies at a distance of
    // sqrt(50), about 7.07, where the curve passes through it.
    expectNear(r->GetRoutePoint(std::sqrt(50.0f)).Position, {0, 0, 0});
}

TEST_F(Routes, MovingAWaypointLaterChangesNothing) {
    ai::AIPath* r = route(square(), true);
    r->Waypoints[1].Point->transform().setPosition({50, 0, 50});
    // Positions are taken over when the route is activated, so a sample never reads the waypoint
    // objects again.
    expectNear(r->GetRoutePoint(10).Position, {0, 0, 10});
    EXPECT_FLOAT_EQ(r->Length(), 40);
}

TEST_F(Routes, FirstRouteOfANewSceneIsTheDefault) {
    ai::AIPath* first = route(square(), true, 150, "First");
    route(square(), true, 150, "Second");
    EXPECT_EQ(ai::AIPath::FirstPath(), first);
    // A new scene: the old routes are destroyed, the first route created now is the default.
    runtime = std::make_unique<engine::Runtime>();
    // The new runtime is built before the assignment destroys the old one, so for a moment both
    // exist. The registry must drop the old routes even so, or First would stay the default.
    ai::AIPath* next = route(square(), false, 150, "Next");
    EXPECT_EQ(ai::AIPath::FirstPath(), next);
    EXPECT_EQ(ai::AIPath::AIPaths().size(), 1u);
}

// Routes that cannot be evaluated along a curve: every distance, including
// ones far outside, answers the first waypoint (or the origin), and the
// route says why with its name and field.
struct BadRoute {
    const char* name;
    std::vector<Point> points;
    bool looped;
    glm::vec3 answer;
    const char* message;
};

void PrintTo(const BadRoute& c, std::ostream* os) { *os << c.name; }

class UndrivableRoutes : public Routes, public ::testing::WithParamInterface<BadRoute> {};

TEST_P(UndrivableRoutes, AnswerTheirFirstWaypoint) {
    const BadRoute& b = GetParam();
    ai::AIPath* r = route(b.points, b.looped);
    EXPECT_FALSE(r->CanBeDriven());
    // Infinity and NaN cannot be wrapped, and wrapping by a length of 0 gives NaN as well, so the
    // answer must not depend on any arithmetic with the distance.
    for (float d : {0.0f, 7.0f, -1e9f, 1e30f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        const ai::RoutePoint p = r->GetRoutePoint(d);
        expectNear(p.Position, b.answer);
        expectNear(p.Direction, {0, 0, 0});
        // Only the limit needs its own NaN check, as expectNear already fails on NaN.
        EXPECT_FALSE(std::isnan(p.SpeedLimit));
    }
    EXPECT_TRUE(log->contains(engine::LogLevel::Error, b.message)) << b.message;
}

// Two separate reasons: fewer than two waypoints are reported by their count, several in one place
// by the length of 0.
INSTANTIATE_TEST_SUITE_P(
    Data, UndrivableRoutes,
    ::testing::Values(
        BadRoute{"NoWaypoints", {}, true, {0, 0, 0}, "[Route] AIPath.Waypoints: 0 waypoint(s)"},
        BadRoute{"OneWaypoint", {{{3, 0, 4}, 1, 1, 20}}, true, {3, 0, 4}, "[Route] AIPath.Waypoints: 1 waypoint(s)"},
        BadRoute{"AllInOnePlaceLooped", {{{3, 0, 4}}, {{3, 0, 4}}, {{3, 0, 4}}}, true, {3, 0, 4}, "route has length 0"},
        BadRoute{"AllInOnePlaceOpen", {{{3, 0, 4}}, {{3, 0, 4}}}, false, {3, 0, 4}, "route has length 0"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Routes, ZeroLengthSegmentIsReportedAndSampledSafely) {
    // The cumulative distances start 0, 10, 10, 20. Between the two equal ones the share of the
    // segment covered would be 0 / 0, which is NaN. This is only a warning, and the route stays
    // drivable.
    ai::AIPath* r = route({{{0, 0, 0}}, {{0, 0, 10}}, {{0, 0, 10}}, {{10, 0, 10}}}, true);
    EXPECT_TRUE(log->contains(engine::LogLevel::Warning, "[Route] AIPath.Waypoints[2] is at the same place as Waypoints[1]"));
    ASSERT_TRUE(r->CanBeDriven());
    for (float d = 0; d < r->Length(); d += 0.05f) {
        const ai::RoutePoint p = r->GetRoutePoint(d);
        ASSERT_FALSE(std::isnan(p.Position.x) || std::isnan(p.Direction.x)) << d;
    }
    // Steps of 0.05 add up with rounding and may miss 10 exactly, so the doubled distance is
    // sampled on its own.
    expectNear(r->GetRoutePoint(10).Position, {0, 0, 10});
}

// The segment of a distance is the one that starts at the last waypoint at or
// before it: checked against a scan of the cumulative distances from the start,
// at every waypoint's own distance (a zero-length segment makes two equal),
// just before and after it and half way on, for a looped and an open route.
TEST_F(Routes, TheSegmentOfADistanceStartsAtTheLastWaypointAtOrBeforeIt) {
    // Sides from 0 to 17.5 m long, with distances starting 0, 3, 3, 7, 24: an index guessed from
    // even spacing would be wrong.
    const std::vector<Point> uneven = {{{0, 0, 0}},   {{0, 0, 3}},   {{0, 0, 3}},  {{4, 0, 3}},  {{4, 0, 20}},
                                       {{9, 0, 21}},  {{9, 0, 21.5f}}, {{-6, 0, 21.5f}}, {{-6, 0, 4}}};
    for (const bool looped : {true, false}) {
        SCOPED_TRACE(looped ? "looped" : "open");
        ai::AIPath* r = route(uneven, looped);
        const std::vector<float>& dist = r->Distances;
        std::vector<float> probes;
        for (std::size_t i = 0; i < dist.size(); ++i) {
            // nextafter gives the closest floats on either side, where a mix-up of < and <= shows.
            probes.insert(probes.end(), {dist[i], std::nextafter(dist[i], -1e9f), std::nextafter(dist[i], 1e9f)});
            if (i + 1 < dist.size()) probes.push_back((dist[i] + dist[i + 1]) / 2);
        }
        for (const float d : probes) {
            // Outside this range the distance is wrapped or clamped first, which other tests
            // cover.
            if (d < 0 || d >= r->Length()) continue;
            // Counts up to the first waypoint beyond d. For d = 3 that is index 3, so the segment
            // runs from 2 to 3 and skips the zero-length one. On the closing side the count
            // reaches 9, and the modulo turns it into 0, with 8 as the start.
            int expected = 0;
            while (expected < static_cast<int>(dist.size()) && !(dist[static_cast<std::size_t>(expected)] > d)) ++expected;
            float left = 0, right = 0, limit = 0;
            // Called for its side effect of leaving the segment's indices in P1n and P2n. The
            // position and the three outputs are ignored.
            r->GetRoutePosition(d, left, right, limit);
            EXPECT_EQ(r->P2n, expected % r->PointsCount) << "at " << d;
            EXPECT_EQ(r->P1n, (expected - 1 + r->PointsCount) % r->PointsCount) << "at " << d;
        }
    }
}

TEST_F(Routes, NotANumberSpeedLimitIsZero) {
    ai::AIPath* r = route({{{0, 0, 0}, 0, 0, std::nanf("")}, {{0, 0, 10}, 0, 0, 20}}, false);
    // NaN has to be caught apart from the clamp, whose comparisons are all false for it, and would
    // spread into every blended limit. As 0 it gives (0 + 20) / 2 = 10 midway.
    EXPECT_FLOAT_EQ(r->Waypoints[0].SpeedLimit, 0);
    EXPECT_NEAR(r->GetRoutePoint(5).SpeedLimit, 10, 1e-4f);
    EXPECT_TRUE(log->contains(engine::LogLevel::Error, "[Route] AIPath.Waypoints[0].SpeedLimit is not a number"));
}

}  // namespace
}  // namespace ai_test
