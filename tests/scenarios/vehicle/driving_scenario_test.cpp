// Scenarios on the proving ground, as a player would see them: the cars
// accelerate through the gears, brake straight, reverse on the brake pedal,
// drive worse on grass than on asphalt, and stay put outside a driving scene.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/scripted_driver.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/math/math.h"
#include "support/scene_test.h"
#include "vehicle/car_controller.h"
#include "vehicle/wheel.h"

using namespace vehicle;

namespace {

// Scenarios drive a real car through the fixture's scripted driver: a test writes pedal and
// steering values into driver->values, then run() advances the simulation, and the test reads
// speed, heading or position back from the car. A value written there stays in force until it is
// overwritten, so a manoeuvre has to release the throttle itself before it brakes. SetUp must have
// loaded the scene before spawn() fetches the car. The last test swaps in a runtime and scene of
// its own. Speeds are in m/s, so 100 km/h becomes 27.8.
constexpr float k100 = 100.0f / 3.6f;

class ProvingGround : public testing_support::SceneTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(loadScene("proving_ground")); }
    // Gives null when the scene has no such car, so callers assert on the result before using it.
    // The optional position is applied before the settling second, so the springs come to rest on
    // the new ground.
    CarController* spawn(const std::string& name, const glm::vec3* at = nullptr) {
        CarController* car = playerCar(name);
        if (!car) return nullptr;
        if (at) car->transform().setPosition(*at);
        run(1.0f);  // settle
        return car;
    }
    // Full throttle until the speed is reached (or the time runs out); returns the time taken.
    float accelerateTo(CarController& car, float speed, float limit) {
        // The throttle is still fully open when this returns; the caller decides what follows.
        driver->values.acceleration = 1;
        float t = 0;
        // Running out of time is not reported as a failure, so a test that depends on the speed
        // has to check it afterwards.
        while (car.CurrentSpeed() < speed && t < limit) {
            run(0.02f);
            t += 0.02f;
        }
        return t;
    }
    float accelTo20(CarController& car) { return accelerateTo(car, 20.0f, 30.0f); }
    static float yaw(const CarController& car) {
        // Heading in degrees from +Z, positive toward +X: a forward of (1, 0, 0) gives 90.
        const glm::vec3 f = car.transform().forward();
        return std::atan2(f.x, f.z) * 57.29578f;
    }

};

TEST_F(ProvingGround, AutomaticHatchbackAcceleratesThroughThreeGears) {
    CarController* car = spawn("hatchback");
    ASSERT_NE(car, nullptr);
    int highest = 0;
    // Listening to the shifts records the highest gear even if the box has changed down again by
    // the end.
    auto sub = car->OnChangeGearAction.subscribe([&](int g) { highest = std::max(highest, g); });
    // The target of 120 km/h lies above the 100 km/h checked below, so a run that hits the 40 s
    // limit in between still passes.
    accelerateTo(*car, 120 / 3.6f, 40);
    EXPECT_GE(highest, 3);
    EXPECT_GE(car->CurrentSpeed(), 100 / 3.6f);
    EXPECT_GT(car->transform().position().z, 100.0f);
}

TEST_F(ProvingGround, BrakingFrom100StopsInAStraightLine) {
    CarController* car = spawn("hatchback");
    ASSERT_NE(car, nullptr);
    accelerateTo(*car, k100, 40);
    ASSERT_GE(car->CurrentSpeed(), k100);
    const float before = yaw(*car);
    driver->values.acceleration = 0;
    driver->values.brakeReverse = 1;
    float t = 0;
    // Leaving the loop at 0.3 m/s matters because the same pedal, held at rest, drives the car
    // backwards.
    while (car->CurrentSpeed() > 0.3f && t < 10) {
        run(0.02f);
        t += 0.02f;
    }
    EXPECT_LT(car->CurrentSpeed(), 0.3f);
    EXPECT_LT(std::fabs(engine::deltaAngle(before, yaw(*car))), 2.0f);
}

TEST_F(ProvingGround, HoldingTheBrakeAtRestEndsUpReversing) {
    CarController* car = spawn("hatchback");
    ASSERT_NE(car, nullptr);
    // The car faces +Z, so reversing makes z smaller.
    const float z0 = car->transform().position().z;
    driver->values.brakeReverse = 1;
    run(4.0f);
    EXPECT_EQ(car->CurrentGear(), -1);
    EXPECT_EQ(car->VehicleDirection(), -1);
    EXPECT_LT(car->transform().position().z, z0 - 1.0f);
}

TEST_F(ProvingGround, GrassAcceleratesAndCornersWorseThanAsphalt) {
    // The same car on the straight and on the grass field beside it.
    const glm::vec3 onGrass(60, 0.1f, 200);
    float accelTime[2], turned[2];
    for (int surface = 0; surface < 2; ++surface) {
        // Loads the scene afresh for each surface, so the grass run does not inherit the position,
        // speed or steering of the asphalt run.
        SetUp();
        CarController* car = spawn("hatchback", surface == 1 ? &onGrass : nullptr);
        ASSERT_NE(car, nullptr);
        accelTime[surface] = accelTo20(*car);
        // Full lock at 20 m/s: how far the car turns in 2 s (less grip, wider arc).
        const float before = yaw(*car);
        driver->values.horizontal = 1;
        driver->values.acceleration = 0.3f;
        run(2.0f);
        turned[surface] = std::fabs(engine::deltaAngle(before, yaw(*car)));
        // Confirms that the front of the wheel list still stood on the intended surface when the
        // turn ended; otherwise the two measurements would not compare grass with asphalt.
        const GroundConfig* g = car->Wheels[0]->CurrentGroundConfig();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->Caption, surface == 1 ? "Grass" : "Asphalt");
    }
    // Grass must cost over 20 percent more time: if asphalt takes 5 s, grass has to take more than
    // 6 s.
    EXPECT_GT(accelTime[1], accelTime[0] * 1.2f);
    EXPECT_LT(turned[1], turned[0]);
}

TEST_F(ProvingGround, CarOutsideADrivingSceneDoesNotMove) {
    const auto file = std::filesystem::temp_directory_path() / "display_scene.json";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded. The scene has no GameController, and the floor's top is at y = 0, just below the
    // car.
    std::ofstream(file) << R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [50, 1, 50]}}]},
        {"name": "Display", "prefab": "hatchback", "position": [0, 0.05, 0]}]})";
    engine::Time::reset();
    runtime = std::make_unique<engine::Runtime>();
    ASSERT_TRUE(runtime->loadSceneNow(file.string()));
    auto* car = runtime->scene().findComponent<CarController>();
    ASSERT_NE(car, nullptr);
    for (const auto& w : car->Wheels) EXPECT_FALSE(w->enabled());
    // The driver has to be attached to the new car, because the one from SetUp belonged to the
    // scene just replaced.
    driver = car->object().addComponent<app::ScriptedDriver>();
    run(1.0f);  // settles on its suspension
    const float z = car->transform().position().z;
    driver->values.acceleration = 1;
    run(3.0f);
    EXPECT_LT(std::fabs(car->transform().position().z - z), 0.05f);
    std::filesystem::remove(file);
}

}  // namespace
