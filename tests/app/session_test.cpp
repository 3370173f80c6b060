// Command-line session choices reach the driving scene before it starts.

#include <gtest/gtest.h>

#include "app/headless_runner.h"
#include "app/session.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "game/game_controller.h"
#include "vehicle/car_controller.h"

// Loads a scene, applies the session options and runs a single frame, then looks at which cars the
// game controller drives and where they stand. The options go in between loading and that first
// frame, so they act on a scene that has not started yet. One test covers split screen with its
// two start places, the other a chosen car that replaces the scene's own, alone or in a group.
TEST(Session, SplitScreenGivesTheSecondPlayerACarAtTheSecondStart) {
    app::registerAllTypes();
    engine::LogCapture log;
    engine::Time::reset();
    engine::input::InputSystem input;
    input.addKeyboard();
    engine::Runtime runtime;
    input.attach(runtime);
    ASSERT_TRUE(runtime.loadSceneNow("proving_ground"));
    app::Options options;
    options.split = true;
    app::applySessionOptions(runtime, options);
    runtime.frame(0.02f);
    auto* controller = game::GameController::Instance();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->PlayerCar1 && controller->PlayerCar2);
    EXPECT_NE(controller->PlayerCar1.get(), controller->PlayerCar2.get());
    const auto starts = runtime.scene().findAllWithTag("Respawn");
    ASSERT_GE(starts.size(), 2u);
    EXPECT_NEAR(glm::distance(controller->PlayerCar2->transform().position(), starts[1]->transform().position()), 0.0f, 0.5f);
}

// Scenes that bring their own player car (and a race grid of cars) get the chosen
// car in its place: no car is ever built into another, and the game drives the chosen one.
TEST(Session, ChosenCarTakesTheScenesOwnPlaceAndNoCarStandsInAnother) {
    struct Case {
        const char* scene;
        const char* car;
        int count;
    };
    // The counts cover the replaced car alone, with one more beside it, and as part of a group of
    // three on a circuit.
    for (const Case c : {Case{"MobileScene", "hatchback", 1}, Case{"MobileScene", "sportscar", 2},
                         Case{"circuit_short", "hatchback", 3}}) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.car + " x" + std::to_string(c.count));
        app::registerAllTypes();
        engine::LogCapture log;
        engine::Time::reset();
        engine::Runtime runtime;
        ASSERT_TRUE(runtime.loadSceneNow(c.scene));
        // Copied before the options are applied, because the scene's own car gives way to the
        // chosen one there.
        const glm::vec3 ownPlace = runtime.scene().findComponent<vehicle::CarController>()->transform().position();
        app::Options options;
        options.car = c.car;
        options.headless = true;
        options.cars = c.count;
        // Left false for a single car, so that case runs as if no number had been asked for.
        options.carsGiven = c.count > 1;
        std::string error;
        ASSERT_TRUE(app::applyDriveOptions(runtime, options, error)) << error;
        runtime.frame(0.02f);
        auto* controller = game::GameController::Instance();
        ASSERT_NE(controller, nullptr);
        ASSERT_TRUE(controller->PlayerCar1);
        EXPECT_EQ(controller->PlayerCar1->VehicleName, c.car);
        EXPECT_LT(glm::distance(controller->PlayerCar1->transform().position(), ownPlace), 0.5f);
        const auto cars = runtime.scene().findComponents<vehicle::CarController>();
        // Starting j at i + 1 compares each pair once and no car with itself: three cars give
        // three pairs.
        for (std::size_t i = 0; i < cars.size(); ++i)
            for (std::size_t j = i + 1; j < cars.size(); ++j)
                EXPECT_GT(glm::distance(cars[i]->transform().position(), cars[j]->transform().position()), 2.0f)
                    << cars[i]->object().name() << " and " << cars[j]->object().name();
    }
}
