// The game controller makes a scene a driving scene: one registration per scene.

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "game/game_controller.h"

using game::GameController;

// Exercises the single registration behind Instance(): the first controller added takes it, a
// later one in the same scene stays unregistered and is removed by the next frame, and destroying
// the holder frees the place for a newcomer. The second test flips the platform override and
// checks that IsMobilePlatform follows it on each call instead of keeping its first answer.
TEST(GameControllerRegistration, FirstRegistersDuplicateGoesAndDestroyedMeansNone) {
    EXPECT_FALSE(foundation::GameControllerBase::IsDrivingScene());
    engine::Time::reset();
    engine::Runtime runtime;
    EXPECT_EQ(GameController::Instance(), nullptr);
    engine::SceneObject* a = runtime.scene().createObject("A");
    auto* first = a->addComponent<GameController>();
    EXPECT_EQ(GameController::Instance(), first);
    EXPECT_TRUE(first->isRegisteredInstance());
    engine::SceneObject* b = runtime.scene().createObject("B");
    auto* second = b->addComponent<GameController>();
    EXPECT_FALSE(second->isRegisteredInstance());
    // The duplicate component goes during this frame, but its object b survives and is used again
    // below.
    runtime.frame(0.02f);
    EXPECT_EQ(b->getComponent<GameController>(), nullptr);
    EXPECT_EQ(GameController::Instance(), first);
    runtime.scene().destroy(*a);
    runtime.frame(0.02f);
    EXPECT_EQ(GameController::Instance(), nullptr);
    auto* third = b->addComponent<GameController>();
    EXPECT_EQ(GameController::Instance(), third);
}

TEST(GameControllerRegistration, MobilePlatformIsAskedEveryTime) {
    engine::platform::setForceMobile(true);
    EXPECT_TRUE(GameController::IsMobilePlatform());
    engine::platform::setForceMobile(false);
    EXPECT_FALSE(GameController::IsMobilePlatform());
}
