// The drift driver laps a loop with two hairpins: it pulls the hand brake into
// the sharp turns and slides through them (a peak drift angle above 20
// degrees), and finishes the lap without being reset.

#include <gtest/gtest.h>

#include <cmath>

#include "ai/drift_ai_control.h"
#include "ai_fixture.h"

namespace ai_test {
namespace {

class DriftLap : public AISceneTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DriftLap, SlidesThroughTheHairpinsWithoutAReset) {
    SceneBuilder scene;
    const int route = scene.route("DriftLine", oval(150, 20, 5, 25, 25, 0, 3), true, Json::object(), "ai_drift");
    scene.car("Drifter", GetParam(), {0, 0.05f, 10}, 0,
              {{"type", "DriftAIControl"}, {"fields", {{"AIPath", {{"id", route}}}, {"AIConfigAsset", {{"asset", "ai_drift"}}}}}});
    ASSERT_NO_FATAL_FAILURE(load(scene, "ai_drift_lap.json"));
    vehicle::CarController* c = car("Drifter");
    auto* d = driverOf<ai::DriftAIControl>("Drifter");
    run(0.02f);
    ASSERT_TRUE(d->enabled());
    const float start = d->ProgressDistance(), length = d->AIPath->Length();

    float peak = 0, handBrakeTime = 0, t = 0;
    for (; t < 120 && d->ProgressDistance() - start < length; t += 0.02f) {
        run(0.02f);
        if (c->CurrentSpeed() > 3) peak = std::max(peak, std::fabs(c->VelocityAngle()));
        if (d->HandBrake()) handBrakeTime += 0.02f;
    }
    EXPECT_GE(d->ProgressDistance() - start, length) << "lap not finished in " << t << " s";
    EXPECT_EQ(resets("Drifter"), 0);
    EXPECT_GT(peak, 20.0f);
    EXPECT_GT(handBrakeTime, 0.2f);
    const glm::vec3 off = c->transform().position() - d->ProgressPoint().Position;
    EXPECT_LT(glm::length(glm::vec2(off.x, off.z)), 10.0f) << "it drove the loop, not across it";
    std::printf("%s lap %.1f s, peak drift %.1f deg, hand brake %.1f s\n", GetParam(), t, peak, handBrakeTime);
}

INSTANTIATE_TEST_SUITE_P(Cars, DriftLap, ::testing::Values("sportscar", "hatchback"),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
}  // namespace ai_test
