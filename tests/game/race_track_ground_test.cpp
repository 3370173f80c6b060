// A circuit stretch's ground: the surface under a point from the stations of
// the stretch, on a straight and round a bend, with a kerb that tapers in.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "game/race_track_ground.h"

namespace {

using game::RaceTrackGround;
using game::TrackStation;
using Surface = RaceTrackGround::Surface;

// Heading h in degrees: 0 along +z, 90 along +x; its right is (cos h, 0, -sin h).
TrackStation station(float x, float z, float headingDeg, float kerbLeft, float kerbRight) {
    const float h = headingDeg * 3.14159265f / 180.0f;
    return TrackStation{{x, 0, z}, {std::cos(h), 0, -std::sin(h)}, kerbLeft, kerbRight};
}

class TrackGround : public ::testing::Test {
protected:
    RaceTrackGround* make(std::vector<TrackStation> stations) {
        engine::SceneObject* o = runtime.scene().createStaged("Stretch");
        auto* g = o->addComponent<RaceTrackGround>();
        g->RoadHalfWidth = 6;
        g->Stations = std::move(stations);
        runtime.scene().bringToLife({o});
        return g;
    }
    engine::LogCapture log;
    engine::Runtime runtime;
};

struct Probe {
    const char* what;
    glm::vec3 at;
    Surface expected;
};

// Along +z from 0 to 20: no kerb at z = 0, 1.2 m on the right from z = 10 on.
TEST_F(TrackGround, StraightWithAKerbTaperingIn) {
    RaceTrackGround* g = make({station(0, 0, 0, 0, 0), station(0, 10, 0, 0, 1.2f), station(0, 20, 0, 0, 1.2f)});
    for (const Probe& c : {Probe{"centre", {0, 0, 5}, Surface::Road}, Probe{"inside the left edge", {-5.9f, 0, 15}, Surface::Road},
                           Probe{"inside the right edge", {5.9f, 0, 15}, Surface::Road},
                           Probe{"left, no kerb there", {-6.5f, 0, 15}, Surface::RunOffLeft},
                           Probe{"right kerb, full width", {7.0f, 0, 15}, Surface::KerbRight},
                           Probe{"right, beyond the kerb", {7.4f, 0, 15}, Surface::RunOffRight},
                           Probe{"right kerb, half way in", {6.5f, 0, 5}, Surface::KerbRight},
                           Probe{"right, outside the half kerb", {6.8f, 0, 5}, Surface::RunOffRight},
                           Probe{"right where the kerb starts", {6.1f, 0, 0.2f}, Surface::RunOffRight},
                           Probe{"height does not matter", {0, 30, 5}, Surface::Road},
                           Probe{"before the first station", {7.0f, 0, -3}, Surface::RunOffRight},
                           Probe{"past the last station", {7.0f, 0, 25}, Surface::KerbRight}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(g->SurfaceAt(c.at), c.expected);
    }
}

// A right-hand bend of radius 30 round (30, 0, 0), from heading 0 to 90 in
// spans of 10 degrees: a point's side and distance are taken across the bend,
// not across the first station's line.
TEST_F(TrackGround, RoundABend) {
    std::vector<TrackStation> bend;
    for (int k = 0; k <= 9; ++k) {
        const float h = 10.0f * static_cast<float>(k);
        const float r = h * 3.14159265f / 180.0f;
        bend.push_back(station(30 - 30 * std::cos(r), 30 * std::sin(r), h, 1.2f, 0));
    }
    RaceTrackGround* g = make(bend);
    auto at = [](float headingDeg, float radius) {
        const float r = headingDeg * 3.14159265f / 180.0f;
        return glm::vec3(30 - radius * std::cos(r), 0, radius * std::sin(r));
    };
    for (const Probe& c : {Probe{"on the line at 45 degrees", at(45, 30), Surface::Road},
                           Probe{"5 m inside at 75 degrees", at(75, 25), Surface::Road},
                           Probe{"7 m inside (right) at 45 degrees", at(45, 23), Surface::RunOffRight},
                           Probe{"6.6 m outside (left) at 45 degrees", at(45, 36.6f), Surface::KerbLeft},
                           Probe{"8 m outside at 80 degrees", at(80, 38), Surface::RunOffLeft},
                           Probe{"the last station's end", at(90, 36.5f), Surface::KerbLeft}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(g->SurfaceAt(c.at), c.expected);
    }
}

// The grounds answer the surfaces; a stretch without two stations is road, and
// one with a station whose right is no direction says so and counts as road.
TEST_F(TrackGround, GroundsAndBadStations) {
    RaceTrackGround* g = make({station(0, 0, 0, 0, 0), station(0, 10, 0, 0, 0)});
    vehicle::GroundConfig road, kerb, left, right;
    g->RoadGround = engine::Handle<vehicle::GroundConfig>(&road);
    g->KerbGround = engine::Handle<vehicle::GroundConfig>(&kerb);
    g->LeftGround = engine::Handle<vehicle::GroundConfig>(&left);
    g->RightGround = engine::Handle<vehicle::GroundConfig>(&right);
    EXPECT_EQ(g->GetGroundConfig({0, 0, 5}), &road);
    EXPECT_EQ(g->GetGroundConfig({-9, 0, 5}), &left);
    EXPECT_EQ(g->GetGroundConfig({9, 0, 5}), &right);

    RaceTrackGround* one = make({station(0, 0, 0, 0, 3)});
    EXPECT_EQ(one->SurfaceAt({8, 0, 0}), Surface::Road);
    RaceTrackGround* bad = make({station(0, 0, 0, 0, 0), TrackStation{{0, 0, 10}, {0, 0, 0}, 0, 0}});
    EXPECT_EQ(bad->SurfaceAt({9, 0, 5}), Surface::Road);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "RaceTrackGround.Stations"));
}

}  // namespace
