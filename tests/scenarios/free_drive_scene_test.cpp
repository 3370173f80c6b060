// The free-drive map as a player meets it: each kind of ground where the map
// puts it, hills high enough to climb, hints that can fade, and the AI at work:
// the racer lapping the ring road on its asphalt, the drifter circling on the
// concrete pad, the pursuit car closing in on the player.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <string>

#include "engine/core/resources.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/disappearing_text.h"
#include "support/scene_test.h"
#include "vehicle/car_controller.h"
#include "vehicle/ground_config.h"
#include "vehicle/ground_entity.h"

namespace {

// Loads the free-drive map afresh for each test and examines it with downward rays, lookups by
// name and simulated driving. surfaceAt is the shared probe: the table of places, the height of
// the hills and the watch over the AI cars rely on it to tell which ground lies under a point. car
// finds a named vehicle of the map, and the hint test drives the player's car through the shared
// driver values. Both helpers answer null when they find nothing, so the tests assert what they
// need before using it.
class FreeDriveScene : public testing_support::SceneTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(loadScene("mp1")); }
    engine::PhysicsWorld& world() { return runtime->scene().system<engine::PhysicsWorld>(); }

    // The static ground under (x, z) (moving bodies looked past) and its surface.
    vehicle::GroundConfig* surfaceAt(float x, float z, float* height = nullptr) {
        // The ray starts at a height of 200 and is 400 long, so it searches down to -200.
        glm::vec3 from(x, 200.0f, z);
        const glm::vec3 down(0, -1, 0);
        float range = 400.0f;
        // Each pass can look past one hit on a moving body. The limit keeps the loop finite; after
        // eight such hits the answer is null.
        for (int pass = 0; pass < 8; ++pass) {
            engine::RaycastHit hit;
            if (!world().raycast(from, down, hit, range)) return nullptr;
            if (!hit.rigidbody) {
                if (height) *height = hit.point.y;
                auto* entity = hit.collider->object().getComponent<vehicle::IGroundEntity>();
                // Static ground that carries no ground entity gives null too, although the height
                // has already been written by then.
                return entity ? entity->GetGroundConfig(hit.point) : nullptr;
            }
            // Starting 1 cm below the hit keeps the next ray off the same surface, and the range
            // shrinks to match. After a hit at a height of 1.5, the ray goes on from 1.49 with
            // 201.49 left, still ending at -200.
            from = hit.point + down * 0.01f;
            range -= hit.distance + 0.01f;
        }
        return nullptr;
    }
    vehicle::CarController* car(const char* name) {
        engine::SceneObject* o = runtime->scene().find(name);
        return o ? o->getComponent<vehicle::CarController>() : nullptr;
    }
};

TEST_F(FreeDriveScene, EveryGroundWhereTheMapPutsIt) {
    struct Place {
        const char* what;
        float x, z;
        const char* ground;
    };
    const Place places[] = {
        {"ring road, north straight", 0, 450, "ground_asphalt"},
        {"ring road, north-east bend", 656, 406, "ground_asphalt"},
        {"town street", -600, 10, "ground_asphalt"},
        {"town junction", -360, 0, "ground_asphalt"},
        {"town block", -540, -250, "ground_concrete"},
        {"parking lot", 30, 60, "ground_asphalt"},
        {"drift pad", 380, 150, "ground_concrete"},
        {"highway", 850, 600, "ground_asphalt"},
        {"on-ramp", 775, 250, "ground_asphalt"},
        {"dirt track", 350, 830, "ground_gravel"},
        {"sand pit", 350, 720, "ground_sand"},
        {"stunt pad", 250, -800, "ground_concrete"},
        {"hill road's foot", -920, -650, "ground_asphalt"},
        {"hillside", -1060, 0, "ground_grass"},
        {"open field", -200, 700, "ground_grass"},
    };
    for (const Place& p : places) {
        auto* expected = engine::resources().asset<vehicle::GroundConfig>(p.ground);
        // Without this check a missing asset would pass wherever surfaceAt finds nothing, since
        // null equals null.
        ASSERT_NE(expected, nullptr) << p.ground;
        EXPECT_EQ(surfaceAt(p.x, p.z), expected) << p.what << " at (" << p.x << ", " << p.z << ")";
    }
}

TEST_F(FreeDriveScene, HillsRiseWellAboveThePlain) {
    float highest = 0;
    // A 10 m grid of 31 by 127 points over the hills. A point counts only where a ground surface
    // is found.
    for (float x = -1075; x < -765; x += 10)
        for (float z = -635; z < 635; z += 10)
            if (float y = 0; surfaceAt(x, z, &y)) highest = std::max(highest, y);
    EXPECT_GT(highest, 10.0f);
}

TEST_F(FreeDriveScene, HillRoadClimbsInTheOpenAtAGradeACarTakes) {
    // Each quad of the road's ribbon: nothing (the hillside least of all) above it
    // anywhere across its width, and no step steeper than the road is built to.
    std::vector<glm::vec3> centres;
    int covered = 0, quads = 0;
    // The pieces are taken in the order of their names, so that centres runs on from one piece to
    // the next and the joints are tested for steepness as well.
    for (const char* name : {"HillRoad00", "HillRoad01", "HillRoad02", "HillRoad03", "HillRoad04", "HillRoad05",
                             "HillRoad06", "HillRoad07", "HillRoad08", "HillRoad09"}) {
        engine::SceneObject* road = runtime->scene().find(name);
        if (!road) continue;
        // The vertices are used directly as positions in the world, which needs road objects that
        // are neither moved, turned nor scaled.
        const auto& v = road->getComponent<engine::MeshFilter>()->sharedMesh()->vertices;
        for (std::size_t k = 0; k + 3 < v.size(); k += 4, ++quads) {
            // Four vertices make a quad, two along the left edge and then two back along the
            // right. The first and last therefore face each other across the road, and their
            // middle is a point of the centre line.
            const glm::vec3 left = (v[k] + v[k + 1]) * 0.5f, right = (v[k + 2] + v[k + 3]) * 0.5f;
            centres.push_back((v[k] + v[k + 3]) * 0.5f);
            // The outer samples stay a tenth of the width inside the edges, where a ray could slip
            // past the ribbon.
            for (float t : {0.1f, 0.5f, 0.9f}) {
                const glm::vec3 p = left + (right - left) * t;
                engine::RaycastHit hit;
                // The ray runs from 3 m above the road to 1 m below it. A miss, another object hit
                // first, or a hit more than 5 cm off the road's height counts as covered.
                if (!world().raycast(p + glm::vec3(0, 3, 0), {0, -1, 0}, hit, 4.0f) ||
                    &hit.collider->object() != road || std::abs(hit.point.y - p.y) > 0.05f)
                    ++covered;
            }
        }
    }
    // Missing pieces are skipped above, so without this minimum a map with no hill road would pass
    // with nothing covered.
    ASSERT_GT(quads, 500);
    EXPECT_EQ(covered, 0) << "points of the hill road under something else";
    float top = 0, steepest = 0;
    for (std::size_t i = 1; i < centres.size(); ++i) {
        top = std::max(top, centres[i].y);
        const glm::vec3 d = centres[i] - centres[i - 1];
        const float run = std::hypot(d.x, d.z);
        // Centres closer than 0.5 m are passed over, as dividing by a tiny distance would blow up
        // the grade. A rise of 0.4 m over 5 m gives 0.08 and passes.
        if (run > 0.5f) steepest = std::max(steepest, std::abs(d.y) / run);
    }
    EXPECT_GT(top, 8.0f) << "the road climbs into the hills";
    EXPECT_LT(steepest, 0.1f);
}

TEST_F(FreeDriveScene, HintsFadeFromTheirOwnTrigger) {
    auto hints = runtime->scene().findComponents<game::DisappearingText>();
    EXPECT_GE(hints.size(), 5u);
    for (game::DisappearingText* h : hints) {
        EXPECT_NE(h->Text.get(), nullptr) << h->object().name();
        auto* trigger = h->object().getComponent<engine::Collider>();
        ASSERT_NE(trigger, nullptr) << h->object().name();
        EXPECT_TRUE(trigger->isTrigger()) << h->object().name();
    }
}

TEST_F(FreeDriveScene, TheFirstHintFadesOnceThePlayerDrivesThroughIt) {
    if (auto* o = runtime->scene().find("PursuitCar")) runtime->scene().destroy(*o);  // it would push the player
    vehicle::CarController* player = playerCar("sportscar");
    ASSERT_NE(player, nullptr);
    run(1.0f);
    ASSERT_NE(runtime->scene().find("HintStartText"), nullptr);
    EXPECT_NE(runtime->scene().find("HintTrailersText"), nullptr);
    driver->values.acceleration = 0.4f;  // straight ahead, through the hint's trigger
    float driven = 0;
    // Looks four times a second for up to 10 s and stops once the text is gone.
    for (int i = 0; i < 40 && runtime->scene().find("HintStartText"); ++i) {
        run(0.25f);
        driven = player->transform().position().z + 20.0f;
    }
    EXPECT_EQ(runtime->scene().find("HintStartText"), nullptr) << "after " << driven << " m";
    EXPECT_NE(runtime->scene().find("HintStart"), nullptr) << "the trigger stays";
    EXPECT_NE(runtime->scene().find("HintTrailersText"), nullptr) << "the other hints stay";
}

TEST_F(FreeDriveScene, AiRacesDriftsAndPursues) {
    run(0.02f);
    vehicle::CarController *racer = car("RingRacer"), *drifter = car("Drifter"), *pursuer = car("PursuitCar"),
                           *player = car("PlayerCar");
    ASSERT_TRUE(racer && drifter && pursuer && player);
    auto* asphalt = engine::resources().asset<vehicle::GroundConfig>("ground_asphalt");
    auto* concrete = engine::resources().asset<vehicle::GroundConfig>("ground_concrete");
    const float startGap = glm::length(pursuer->transform().position() - player->transform().position());
    // The smallest gap is kept over all samples, so the pursuit car need not still be close at the
    // end.
    float racerPath = 0, drifterPath = 0, closest = startGap;
    glm::vec3 racerLast = racer->transform().position(), drifterLast = drifter->transform().position();
    int offRoad = 0, offPad = 0;
    for (int i = 0; i < 60; ++i) {  // 30 s
        run(0.5f);
        const glm::vec3 r = racer->transform().position(), d = drifter->transform().position();
        racerPath += glm::length(r - racerLast);
        drifterPath += glm::length(d - drifterLast);
        racerLast = r;
        drifterLast = d;
        // The ray comes from above the car, and surfaceAt looks past its moving body to the road
        // beneath.
        if (surfaceAt(r.x, r.z) != asphalt) ++offRoad;
        if (surfaceAt(d.x, d.z) != concrete) ++offPad;
        closest = std::min(closest, glm::length(pursuer->transform().position() - player->transform().position()));
    }
    // 600 m in 30 s is an average of 20 m/s. The path is summed from straight lines between
    // samples, which cut the bends and so come out a little short.
    EXPECT_GT(racerPath, 600.0f) << "the racer laps the ring";
    EXPECT_EQ(offRoad, 0) << "samples of the racer off the asphalt";
    EXPECT_GT(drifterPath, 250.0f);
    EXPECT_EQ(offPad, 0) << "samples of the drifter off its pad";
    // Starting far off is what gives the closeness checked next its meaning.
    EXPECT_GT(startGap, 50.0f);
    EXPECT_LT(closest, 10.0f) << "the pursuit car reaches the player";
}

}  // namespace
