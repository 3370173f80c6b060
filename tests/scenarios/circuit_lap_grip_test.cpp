// A lap of the short circuit by the rear-driven sports car at the head of the
// grid, as the game loads the scene: through the hairpin, the chicane and the
// corner at the foot of the drop, where full throttle spins its rear wheels
// loose, it never slides wider than a driver would hold it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ai/race_ai_control.h"
#include "support/scene_test.h"

namespace {

class CircuitLapGrip : public testing_support::SceneTest {};

TEST_F(CircuitLapGrip, TheSportsCarLapsWithoutSliding) {
    ASSERT_NO_FATAL_FAILURE(loadScene("circuit_short"));
    run(0.02f);
    engine::SceneObject* leader = runtime->scene().find("AICar01");
    ASSERT_NE(leader, nullptr);
    auto* car = leader->getComponent<vehicle::CarController>();
    auto* driver = leader->getComponent<ai::RaceAIControl>();
    ASSERT_NE(car, nullptr);
    ASSERT_NE(driver, nullptr);
    ASSERT_EQ(car->VehicleName, "sportscar");
    int resets = 0;
    engine::Subscription counting = car->ResetVehicleAction.subscribe([&] { ++resets; });

    const float start = driver->ProgressDistance(), length = driver->AIPath->Length();
    float widestSlide = 0;
    for (float t = 0; t < 90 && driver->ProgressDistance() - start < length; t += 0.02f) {
        run(0.02f);
        if (car->CurrentSpeed() > 5) widestSlide = std::max(widestSlide, std::fabs(car->VelocityAngle()));
    }
    EXPECT_GE(driver->ProgressDistance() - start, length) << "a whole lap";
    EXPECT_LT(widestSlide, 12.0f) << "degrees between the car's nose and its motion";
    EXPECT_EQ(resets, 0);
}

}  // namespace
