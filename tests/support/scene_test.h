#pragma once
// The base of the scenario tests: a scene loaded the way the game loads it, run
// at fixed frames, with the player's car driven by a script whose values hold
// until the test changes them.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/headless_runner.h"
#include "app/player_car.h"
#include "app/scripted_driver.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "vehicle/car_controller.h"

namespace testing_support {

class SceneTest : public ::testing::Test {
protected:
    // Every type known, game time at zero, and `scene` loaded (a fatal failure if it does not load).
    void loadScene(const std::string& scene) {
        app::registerAllTypes();
        engine::Time::reset();
        log = std::make_unique<engine::LogCapture>();
        runtime = std::make_unique<engine::Runtime>();
        ASSERT_TRUE(runtime->loadSceneNow(scene)) << scene;
    }
    // Player 1's car of that name (as --car picks it), with a scripted driver of
    // its own in `driver`; nullptr (and a failure) when there is no such car.
    vehicle::CarController* playerCar(const std::string& name) {
        std::string error;
        vehicle::CarController* car = app::preparePlayerCar(runtime->scene(), name, error);
        EXPECT_NE(car, nullptr) << error;
        if (car) driver = car->object().addComponent<app::ScriptedDriver>();
        return car;
    }
    void run(float seconds, float dt = 0.02f) {
        for (long i = 0, n = std::lround(seconds / dt); i < n; ++i) runtime->frame(dt);
    }

    std::unique_ptr<engine::LogCapture> log;
    std::unique_ptr<engine::Runtime> runtime;
    app::ScriptedDriver* driver = nullptr;
};

}  // namespace testing_support
