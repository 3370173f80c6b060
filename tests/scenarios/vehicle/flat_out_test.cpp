// Flat out down the proving ground's straight with the wheel let go: the car
// stays on its four wheels at every speed up to its top speed, its springs carry
// exactly its weight, and it runs straight.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numeric>

#include "engine/physics/rigid_body.h"
#include "support/scene_test.h"
#include "vehicle/car_controller.h"
#include "vehicle/wheel.h"

using namespace vehicle;

namespace {

struct FlatOutCase {
    const char* car;
    float minTopSpeed;  // km/h the run must reach, so the high speeds are really covered
};

class FlatOut : public testing_support::SceneTest, public ::testing::WithParamInterface<FlatOutCase> {};

TEST_P(FlatOut, FourWheelsDownWeightCarriedAndStraightUpToTopSpeed) {
    ASSERT_NO_FATAL_FAILURE(loadScene("proving_ground"));
    CarController* car = playerCar(GetParam().car);
    ASSERT_NE(car, nullptr);
    run(1.0f);  // settle on the springs
    const float weight = car->RB()->mass() * 9.81f;
    const float startZ = car->transform().position().z;
    driver->values.acceleration = 1;

    std::deque<float> lastSecond;  // load sums of the last 50 steps
    float top = 0, worstLoad = 0, worstAngle = 0;
    int airborneSteps = 0;
    // Top speed: less than 1 km/h gained over 4 s, or the straight's end.
    float bestAtCheck = 0, sinceCheck = 0;
    for (int step = 0; step < 60 * 50; ++step) {
        run(0.02f);
        float load = 0;
        for (const auto& w : car->Wheels) {
            ASSERT_TRUE(w);
            if (!w->IsGrounded()) ++airborneSteps;
            load += w->IsGrounded() ? w->GetHit().force : 0.0f;
        }
        lastSecond.push_back(load);
        if (lastSecond.size() > 50) lastSecond.pop_front();
        if (lastSecond.size() == 50) {
            const float mean = std::accumulate(lastSecond.begin(), lastSecond.end(), 0.0f) / 50.0f;
            worstLoad = std::max(worstLoad, std::fabs(mean / weight - 1.0f));
        }
        if (car->CurrentSpeed() > 5) worstAngle = std::max(worstAngle, std::fabs(car->VelocityAngle()));
        top = std::max(top, car->CurrentSpeed() * 3.6f);
        if ((sinceCheck += 0.02f) >= 4) {
            if (top - bestAtCheck < 1.0f) break;
            bestAtCheck = top;
            sinceCheck = 0;
        }
        if (car->transform().position().z - startZ > 4800) break;
    }
    EXPECT_GE(top, GetParam().minTopSpeed);
    EXPECT_EQ(airborneSteps, 0) << "wheel-steps in the air";
    EXPECT_LT(worstLoad, 0.03f) << "largest 1 s mean deviation of the load sum from the weight";
    EXPECT_LT(worstAngle, 1.0f) << "largest drift angle, degrees";
}

INSTANTIATE_TEST_SUITE_P(Cars, FlatOut,
                         ::testing::Values(FlatOutCase{"hatchback", 175}, FlatOutCase{"sportscar", 270}),
                         [](const auto& param) { return std::string(param.param.car); });

}  // namespace
