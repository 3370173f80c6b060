// Command-line session choices reach the driving scene before it starts.

#include <gtest/gtest.h>

#include "app/headless_runner.h"
#include "app/session.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "game/game_controller.h"
#include "vehicle/car_controller.h"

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
