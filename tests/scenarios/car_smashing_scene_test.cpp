// The car-smashing arena: the player drives the first car and N reaches every
// other one, the parked cars wait where they stand, the barrier keeps sliding
// across the middle, and the arena's ad comes on every second start.

#include <gtest/gtest.h>

#include <algorithm>

#include "game/game_controller.h"
#include "game/interstitial_ads.h"
#include "game/interstitial_card.h"
#include "support/scene_test.h"
#include "vehicle/car_controller.h"

namespace {

// Each test gets a freshly loaded arena and a start count that begins at zero, so the tests can
// run in any order.
class CarSmashingScene : public testing_support::SceneTest {
protected:
    void SetUp() override {
        // The count is static and outlives a scene, so it has to be cleared before the load for
        // that load to be the first start.
        game::InterstitialAds::reklamsayisi = 0;
        ASSERT_NO_FATAL_FAILURE(loadScene("MobileScene"));
        run(0.02f);
    }
    // Cleared again so that later suites in the same process don't inherit this one's starts.
    void TearDown() override { game::InterstitialAds::reklamsayisi = 0; }
};

TEST_F(CarSmashingScene, PlayerDrivesTheFirstCarAndEveryOtherIsReachable) {
    auto* gc = game::GameController::Instance();
    ASSERT_NE(gc, nullptr);
    ASSERT_NE(gc->PlayerCar1.get(), nullptr);
    EXPECT_EQ(gc->PlayerCar1.get()->object().name(), "PlayerCar");
    EXPECT_EQ(gc->AllCars.size(), 8u);
    // Together with the 8 above, this shows that no car in the scene is left out of the list: the
    // player's and seven targets.
    EXPECT_EQ(gc->AllCars.size(), runtime->scene().findComponents<vehicle::CarController>().size());
}

TEST_F(CarSmashingScene, ParkedCarsStayWhereTheyStand) {
    std::vector<std::pair<vehicle::CarController*, glm::vec3>> parked;
    for (auto* c : runtime->scene().findComponents<vehicle::CarController>())
        if (c->object().name().rfind("Target", 0) == 0) parked.emplace_back(c, c->transform().position());
    // Without this count the loop below would pass on an empty list.
    ASSERT_EQ(parked.size(), 7u);
    run(5.0f);
    for (auto& [c, start] : parked)
        EXPECT_LT(glm::length(c->transform().position() - start), 0.2f) << c->object().name();
}

TEST_F(CarSmashingScene, BarrierSlidesAcrossTheMiddle) {
    engine::SceneObject* barrier = runtime->scene().find("MovingBarrier");
    ASSERT_NE(barrier, nullptr);
    float lo = 1e9f, hi = -1e9f;
    // 50 samples half a second apart watch 25 s of sliding; the two ends may be reached in either
    // order.
    for (int i = 0; i < 50; ++i) {
        run(0.5f);
        lo = std::min(lo, barrier->transform().position().x);
        hi = std::max(hi, barrier->transform().position().x);
    }
    EXPECT_LT(lo, -15.0f);
    EXPECT_GT(hi, 15.0f);
}

TEST_F(CarSmashingScene, AdCardOnTheSecondStart) {
    EXPECT_EQ(runtime->scene().findComponent<game::InterstitialCard>(), nullptr);
    // Loading directly skips SetUp, so the count runs on: start 2 shows the card, start 3 doesn't.
    ASSERT_TRUE(runtime->loadSceneNow("MobileScene"));
    run(0.02f);
    EXPECT_NE(runtime->scene().findComponent<game::InterstitialCard>(), nullptr);
    ASSERT_TRUE(runtime->loadSceneNow("MobileScene"));
    run(0.02f);
    EXPECT_EQ(runtime->scene().findComponent<game::InterstitialCard>(), nullptr);
}

}  // namespace
