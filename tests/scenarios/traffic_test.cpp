// Traffic on the free-drive map: the pool fills to the density, the cars keep to
// the ring road's lanes for minutes without touching one another (queueing
// behind a car that stands in their lane), and when the density falls they
// leave only where no player sees them go.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

#include "engine/core/resources.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/math/math.h"
#include "game/game_controller.h"
#include "game/traffic/traffic_car_control.h"
#include "game/traffic/traffic_manager.h"
#include "support/scene_test.h"
#include "vehicle/ground_config.h"
#include "vehicle/ground_entity.h"

namespace {

class TrafficOnTheMap : public testing_support::SceneTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(loadScene("mp1"));
        // Traffic alone: the AI drivers of the map are taken out of it.
        for (const char* name : {"RingRacer", "Drifter", "PursuitCar"})
            if (auto* o = runtime->scene().find(name)) runtime->scene().destroy(*o);
        run(0.02f);
        manager = runtime->scene().findComponent<traffic::TrafficManager>();
        ASSERT_NE(manager, nullptr);
        // The player's car stands in the clockwise lane on the ring's north straight,
        // between two junctions.
        player = game::GameController::Instance()->PlayerCar1.get();
        ASSERT_NE(player, nullptr);
        player->transform().setPositionAndRotation({-150.0f, 0.3f, 447.0f}, engine::lookRotation({1, 0, 0}));
        asphalt = engine::resources().asset<vehicle::GroundConfig>("ground_asphalt");
        for (const auto& c : manager->Pool()) {
            auto* v = c->object().getComponent<vehicle::VehicleController>();
            hits.push_back(v->CollisionAction.subscribe([this](vehicle::VehicleController* self, const engine::Collision& c) {
                engine::SceneObject* other = c.otherObject();
                for (engine::SceneObject* o = other; o; o = o->transform().parent() ? &o->transform().parent()->object() : nullptr)
                    if (o->getComponent<traffic::TrafficCarControl>() && o != &self->object()) {
                        ++trafficHits;
                        break;
                    }
            }));
        }
    }
    vehicle::GroundConfig* groundUnder(const glm::vec3& p) {
        auto& world = runtime->scene().system<engine::PhysicsWorld>();
        glm::vec3 from = p + glm::vec3(0, 5, 0);
        float range = 20.0f;
        for (int pass = 0; pass < 8; ++pass) {
            engine::RaycastHit hit;
            if (!world.raycast(from, {0, -1, 0}, hit, range)) return nullptr;
            if (!hit.rigidbody) {
                auto* e = hit.collider->object().getComponent<vehicle::IGroundEntity>();
                return e ? e->GetGroundConfig(hit.point) : nullptr;
            }
            from = hit.point - glm::vec3(0, 0.01f, 0);
            range -= hit.distance + 0.01f;
        }
        return nullptr;
    }
    // Looks at every driving car: off the road counts (the first one named), and each lane's share.
    void sample() {
        for (traffic::TrafficCarControl* c : active()) {
            const glm::vec3 p = c->transform().position();
            if (groundUnder(p) != asphalt && ++offRoad == 1)
                firstOff = c->object().name() + " at " + std::to_string(p.x) + ", " + std::to_string(p.z);
            const glm::vec3 f = c->transform().forward();
            ++laneSamples[c->Lane()->object().name() + (f.z >= 0 ? "+z" : "-z")];
        }
    }
    int samplesOn(const std::string& lanePrefix) const {
        int n = 0;
        for (const auto& [lane, count] : laneSamples)
            if (lane.rfind(lanePrefix, 0) == 0) n += count;
        return n;
    }
    std::set<traffic::TrafficCarControl*> active() const {
        std::set<traffic::TrafficCarControl*> out;
        for (const auto& c : manager->Pool())
            if (c->object().activeSelf()) out.insert(c.get());
        return out;
    }

    traffic::TrafficManager* manager = nullptr;
    vehicle::CarController* player = nullptr;
    vehicle::GroundConfig* asphalt = nullptr;
    std::vector<engine::Subscription> hits;
    int trafficHits = 0;
    int offRoad = 0;
    std::string firstOff;
    std::map<std::string, int> laneSamples;  // lane name and "+z" / "-z" for its heading
};

TEST_F(TrafficOnTheMap, FillsKeepsItsLanesAndThinsOutOfSight) {
    ASSERT_EQ(manager->CarsInPool(), 20);
    std::set<std::string> prefabs;
    for (const auto& c : manager->Pool()) prefabs.insert(c->object().getComponent<vehicle::VehicleController>()->VehicleName);
    EXPECT_EQ(prefabs.size(), 2u) << "both kinds of car in the pool";
    std::set<std::array<float, 3>> paints;
    for (const auto& c : manager->Pool())
        for (auto* r : c->object().getComponentsInChildren<engine::Renderer>(true))
            for (const auto& m : r->sharedMaterials())
                if (m && m->name == "paint") paints.insert({m->color.r, m->color.g, m->color.b});
    EXPECT_GE(paints.size(), 6u) << "the pool's paints";

    manager->SetDensity(20);
    run(10.0f);
    EXPECT_EQ(manager->CurrentDensity(), 20) << "after 10 s";

    // Five minutes of traffic, looked at every half second.
    int queued = 0;
    for (int i = 0; i < 600; ++i) {
        run(0.5f);
        sample();
        for (traffic::TrafficCarControl* c : active()) {
            const auto* car = c->object().getComponent<vehicle::CarController>();
            if (car->CurrentSpeed() < 0.5f && glm::length(c->transform().position() - player->transform().position()) < 60.0f) ++queued;
        }
    }
    EXPECT_EQ(offRoad, 0) << "samples of traffic off the road, first " << firstOff;
    EXPECT_EQ(trafficHits, 0) << "collisions between traffic cars";
    EXPECT_GT(queued, 0) << "no traffic car ever waited behind the standing car";
    EXPECT_EQ(manager->CurrentDensity(), 20);
    // The town's two loops, round its corners and through its crossings, as well as the ring.
    EXPECT_GT(samplesOn("TrafficLane"), 0);
    EXPECT_GT(samplesOn("TrafficTownLoop0"), 100);
    EXPECT_GT(samplesOn("TrafficTownLoop1"), 100);

    // Down to five: a car may only leave where no one sees it. The standing car
    // moves off the road inside the ring's south straight, so the queue drives
    // off; its camera keeps looking south, over the straight's lanes and the map's
    // edge, with the town's loops behind it (a loop wholly in view could never thin out).
    player->transform().setPositionAndRotation({-150.0f, 0.3f, -400.0f}, engine::lookRotation({0, 0, -1}));
    manager->SetDensity(5);
    std::map<traffic::TrafficCarControl*, glm::vec3> last;
    for (traffic::TrafficCarControl* c : active()) last[c] = c->transform().position();
    int seenLeaving = 0;
    for (int i = 0; i < 6000 && manager->CurrentDensity() > 5; ++i) {  // up to 2 minutes
        runtime->frame(0.02f);
        std::set<traffic::TrafficCarControl*> now = active();
        for (auto& [car, position] : last)
            if (!now.count(car) && manager->Seen(position)) ++seenLeaving;
        last.clear();
        for (traffic::TrafficCarControl* c : now) last[c] = c->transform().position();
    }
    EXPECT_EQ(manager->CurrentDensity(), 5);
    EXPECT_EQ(seenLeaving, 0) << "cars that vanished in sight";
}

TEST_F(TrafficOnTheMap, KeepsToTheHighwayTurningRoundAtItsEnds) {
    // The player stands on the grass between the ring and the highway, by its south end.
    player->transform().setPositionAndRotation({775.0f, 0.3f, -620.0f}, engine::lookRotation({0, 0, 1}));
    manager->SetDensity(20);
    std::map<traffic::TrafficCarControl*, float> heading;  // each car's last direction along z
    int turnedRound = 0;
    for (int i = 0; i < 360; ++i) {  // three minutes
        run(0.5f);
        sample();
        for (traffic::TrafficCarControl* c : active()) {
            if (c->Lane()->object().name() != "TrafficHighway") continue;
            const float z = c->transform().forward().z;
            if (std::abs(z) < 0.9f) continue;  // in a turn
            auto [it, fresh] = heading.try_emplace(c, z);
            if (!fresh && it->second * z < 0.0f) ++turnedRound;
            it->second = z;
        }
    }
    EXPECT_GT(turnedRound, 0) << "no car turned round at an end";
    EXPECT_EQ(offRoad, 0) << "samples of traffic off the road, first " << firstOff;
    EXPECT_EQ(trafficHits, 0) << "collisions between traffic cars";
    EXPECT_GT(laneSamples["TrafficHighway+z"], 100) << "north on the east side";
    EXPECT_GT(laneSamples["TrafficHighway-z"], 100) << "south on the west side";
}

}  // namespace

namespace {

// One traffic car driven by hand on the clockwise lane of the ring's north straight.
class OneTrafficCar : public TrafficOnTheMap {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TrafficOnTheMap::SetUp());
        manager->SetDensity(1);  // this car alone: the manager neither adds one nor takes it away
        lane = manager->Lanes.front().get();
        ASSERT_NE(lane, nullptr);
        car = manager->Pool().front().get();
        // Where the lane passes (-200, 447), heading east.
        float best = 1e9f, at = 0;
        for (float d = 0; d < lane->Length(); d += 0.5f) {
            const float g = glm::length(lane->GetRoutePoint(d).Position - glm::vec3(-200, 0.02f, 447));
            if (g < best) best = g, at = d;
        }
        ASSERT_LT(best, 1.0f);
        car->transform().setPositionAndRotation({-200.0f, 0.3f, 447.0f}, engine::lookRotation({1, 0, 0}));
        car->Place(manager, lane, at);
        car->object().setActive(true);
    }
    float x() const { return car->transform().position().x; }
    float speed() const { return car->object().getComponent<vehicle::CarController>()->CurrentSpeed(); }

    ai::AIPath* lane = nullptr;
    traffic::TrafficCarControl* car = nullptr;
};

TEST_F(OneTrafficCar, WaitsForACarInTheJunctionThenStopsBehindOneInItsLane) {
    // The player's car stands in the junction of the parking lot's exit (0, 450), off the lane.
    player->transform().setPositionAndRotation({0.0f, 0.3f, 452.0f}, engine::lookRotation({0, 0, -1}));
    run(25.0f);
    EXPECT_LT(speed(), 0.5f) << "still rolling towards the taken junction";
    EXPECT_LT(x(), -12.0f) << "it stops before the junction";
    EXPECT_GT(x(), -25.0f) << "close to its stop line";
    EXPECT_EQ(manager->CurrentDensity(), 1) << "the car stays where the player sees it";

    // The junction clears; the player's car now stands in the lane 150 m on.
    player->transform().setPositionAndRotation({150.0f, 0.3f, 447.0f}, engine::lookRotation({1, 0, 0}));
    float fastest = 0;
    for (int i = 0; i < 60; ++i) {
        run(0.5f);
        fastest = std::max(fastest, speed());
    }
    EXPECT_GT(fastest, 10.0f) << "it drives on at the traffic speed";
    EXPECT_LT(speed(), 0.5f);
    const float gap = 150.0f - x();
    EXPECT_GT(gap, 4.5f) << "it stopped short of the standing car";
    EXPECT_LT(gap, 12.0f);
    EXPECT_EQ(trafficHits, 0);
}

}  // namespace
