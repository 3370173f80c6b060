// What a crash leaves to see in the crash-test scene: the hatchback held
// against the long barrier beside the run-up throws sparks and leaves a trail
// of scuff marks on the barrier's face; driven clear of everything it throws
// none and marks nothing; on its roof it throws sparks off the road; driven through the cone line it raises dust from
// the cones it hits and from no other prop.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "effects/prop_dust.h"
#include "effects/scrape_sparks.h"
#include "effects/scuff_decal.h"
#include "engine/core/scene_object.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_loop.h"
#include "support/scene_test.h"
#include "vehicle/car_controller.h"

using namespace vehicle;

namespace {

struct ScrapeRun {
    const char* name;
    float startX;   // where the car starts across the run-up (the barrier's face is near x = -8.9)
    float targetX;  // where the steering pulls it
    bool scrapes;   // sparks and scuffs expected
};

void PrintTo(const ScrapeRun& r, std::ostream* os) { *os << r.name; }

class CrashMarksScene : public testing_support::SceneTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(loadScene("crash_test"));
        // Effects are skipped for cars nobody sees: the cameras' frusta decide, as in a window.
        engine::installNullRenderer(*runtime);
        run(0.02f);  // the game controller spawns the player's car
        auto cars = runtime->scene().findComponents<CarController>();
        ASSERT_EQ(cars.size(), 1u);
        car = cars.front();
        driver = car->object().addComponent<app::ScriptedDriver>();
        auto sparks = runtime->scene().findComponents<effects::ScrapeSparks>();
        ASSERT_EQ(sparks.size(), 1u);
        sparker = sparks.front();
    }
    // Holds `speed` and pulls towards x = targetX until the car is `toZ` down the run-up.
    void drive(float targetX, float speed, float toZ, int& mostSparks) {
        for (int step = 0; step < 1500 && car->transform().position().z < toZ; ++step) {
            const glm::vec3 p = car->transform().position(), f = car->transform().forward();
            driver->values.acceleration = std::clamp((speed - car->CurrentSpeed()) * 0.5f, 0.0f, 1.0f);
            driver->values.horizontal = std::clamp((targetX - p.x) * 0.4f - f.x * 3.0f, -1.0f, 1.0f);
            run(0.02f);
            if (engine::ParticleSystem* s = sparker->Sparks.get()) mostSparks = std::max(mostSparks, s->particleCount());
        }
        driver->values = {};
    }
    std::vector<effects::ScuffDecal*> showingScuffs() {
        std::vector<effects::ScuffDecal*> out;
        for (auto* d : runtime->scene().findComponents<effects::ScuffDecal>())
            if (d->Showing()) out.push_back(d);
        return out;
    }

    CarController* car = nullptr;
    effects::ScrapeSparks* sparker = nullptr;
};

class CrashMarks : public CrashMarksScene, public ::testing::WithParamInterface<ScrapeRun> {};

TEST_P(CrashMarks, SparksAndScuffsOnlyWhereTheBodySlidesAlongTheBarrier) {
    const ScrapeRun& r = GetParam();
    car->transform().setPosition({r.startX, 0.05f, 8.0f});
    int mostSparks = 0;
    drive(r.targetX, 14.0f, 120.0f, mostSparks);
    ASSERT_GT(car->transform().position().z, 100.0f) << "the car did not get down the run-up";

    const auto scuffs = showingScuffs();
    if (!r.scrapes) {
        EXPECT_EQ(sparker->SparksThrown(), 0);
        EXPECT_EQ(mostSparks, 0);
        EXPECT_TRUE(scuffs.empty());
        return;
    }
    // Sparks: many, alive together, bright and falling.
    EXPECT_GT(sparker->SparksThrown(), 200);
    EXPECT_GT(mostSparks, 20);
    // A trail of marks on the barrier's road-side face, spaced along it, facing the road.
    ASSERT_GE(scuffs.size(), 10u);
    float first = 1e9f, last = -1e9f;
    for (const effects::ScuffDecal* d : scuffs) {
        const glm::vec3 at = d->transform().position();
        EXPECT_GT(at.x, -9.35f);
        EXPECT_LT(at.x, -8.5f);
        EXPECT_GT(d->transform().up().x, 0.8f) << "a mark that does not face the road";
        first = std::min(first, at.z);
        last = std::max(last, at.z);
    }
    EXPECT_GT(last - first, 40.0f) << "the marks should follow the scrape down the barrier";
    // They fade and go: half a minute later the barrier is clean again.
    run(40.0f);
    EXPECT_TRUE(showingScuffs().empty());
    EXPECT_EQ(sparker->Sparks->particleCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(CrashTest, CrashMarks,
                         ::testing::Values(ScrapeRun{"HeldAgainstTheBarrier", -7.6f, -9.8f, true},
                                           ScrapeRun{"ClearOfEverything", 0.0f, 0.0f, false}),
                         [](const ::testing::TestParamInfo<ScrapeRun>& p) { return std::string(p.param.name); });

TEST_F(CrashMarksScene, ACarSlidingOnItsRoofAlongTheRoadThrowsSparksButMarksNoWall) {
    // Upside down a metre over the run-up, moving at 15 m/s: it lands on its roof and slides.
    car->transform().setPosition({0.0f, 1.6f, 20.0f});
    car->transform().setRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 0, 1)));
    car->RB()->setVelocity({0.0f, 0.0f, 15.0f});
    int mostSparks = 0;
    for (int step = 0; step < 150; ++step) {
        run(0.02f);
        mostSparks = std::max(mostSparks, sparker->Sparks->particleCount());
    }
    EXPECT_LT(car->transform().up().y, -0.5f) << "the car should still lie on its roof";
    EXPECT_GT(sparker->SparksThrown(), 50);
    EXPECT_GT(mostSparks, 10);
    EXPECT_TRUE(showingScuffs().empty()) << "the road is no wall";
}

TEST_F(CrashMarksScene, ConesTakenOutRaiseDust) {
    car->transform().setPosition({-5.6f, 0.05f, 8.0f});
    int mostSparks = 0;
    // Only as far as the props stay: a prop is removed 5 s after its first hit.
    drive(-5.6f, 12.0f, 62.0f, mostSparks);
    long puffs = 0, dusty = 0, untouched = 0;
    for (auto* d : runtime->scene().findComponents<effects::PropDust>()) {
        puffs += d->PuffsRaised();
        if (d->PuffsRaised() > 0) ++dusty;
        // The cones further on and the barrels across the run-up were never touched.
        if (d->transform().position().z > 75.0f) untouched += d->PuffsRaised() == 0;
    }
    EXPECT_GT(puffs, 30);
    EXPECT_GE(dusty, 4) << "each cone hit raises its own dust";
    EXPECT_GE(untouched, 20) << "dust from props nothing touched";
    engine::SceneObject* dust = nullptr;
    for (auto* ps : runtime->scene().findComponents<engine::ParticleSystem>())
        if (ps->object().name() == "Shared PropDust") dust = &ps->object();
    ASSERT_NE(dust, nullptr) << "no shared dust system was made";
    EXPECT_GT(dust->getComponent<engine::ParticleSystem>()->particleCount(), 0);
    EXPECT_EQ(sparker->SparksThrown(), 0) << "plastic cones make no sparks";
}

}  // namespace
