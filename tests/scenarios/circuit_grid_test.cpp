// The player on a circuit's grid, as the game loads the scene: the player's car
// stands in the last grid slot with the player's own driver, every other slot
// holds a race AI car, the pursuit car keeps its pursuit driver, and once the
// race is on the AI cars get away from the grid without a reset while the
// player's car waits where it stood.

#include <gtest/gtest.h>

#include <string>

#include "ai/pursuit_ai_control.h"
#include "ai/race_ai_control.h"
#include "engine/core/scene.h"
#include "game/game_controller.h"
#include "support/scene_test.h"

namespace {

class CircuitGrid : public testing_support::SceneTest, public ::testing::WithParamInterface<const char*> {};

vehicle::CarController* carOn(engine::Scene& scene, const engine::SceneObject& slot) {
    for (vehicle::CarController* car : scene.findComponents<vehicle::CarController>())
        if (glm::length(car->transform().position() - slot.transform().position()) < 1.0f) return car;
    return nullptr;
}

TEST_P(CircuitGrid, ThePlayerStartsLastAmongRaceAICars) {
    ASSERT_NO_FATAL_FAILURE(loadScene(GetParam()));
    run(0.02f);  // the game controller and the drivers take their places before the first frame
    engine::Scene& scene = runtime->scene();
    auto* controller = game::GameController::Instance();
    ASSERT_NE(controller, nullptr);
    vehicle::CarController* player = controller->PlayerCar1.get();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->object().name(), "PlayerCar");
    ASSERT_NE(player->CarControl(), nullptr);
    EXPECT_EQ(dynamic_cast<ai::BaseAIControl*>(player->CarControl()), nullptr) << "the player drives the player's car";

    const auto grid = scene.findAllWithTag("Respawn");
    ASSERT_GE(grid.size(), 10u);
    EXPECT_EQ(carOn(scene, *grid.back()), player) << "the player's car stands in the last slot";
    std::vector<vehicle::CarController*> racers;
    for (std::size_t i = 0; i + 1 < grid.size(); ++i) {
        vehicle::CarController* car = carOn(scene, *grid[i]);
        ASSERT_NE(car, nullptr) << "slot " << i + 1 << " is empty";
        EXPECT_NE(dynamic_cast<ai::RaceAIControl*>(car->CarControl()), nullptr) << car->object().name();
        racers.push_back(car);
    }
    engine::SceneObject* pursuit = scene.find("PursuitCar");
    ASSERT_NE(pursuit, nullptr);
    auto* pursuer = pursuit->getComponent<vehicle::CarController>();
    ASSERT_NE(pursuer, nullptr);
    EXPECT_NE(dynamic_cast<ai::PursuitAIControl*>(pursuer->CarControl()), nullptr) << "the pursuit car stays a pursuit car";

    int resets = 0;
    std::vector<engine::Subscription> subscriptions;
    for (vehicle::CarController* car : racers) subscriptions.push_back(car->ResetVehicleAction.subscribe([&] { ++resets; }));
    const glm::vec3 playerStart = player->transform().position();
    run(15);
    for (vehicle::CarController* car : racers)
        EXPECT_GT(glm::length(car->transform().position() - playerStart), 60.0f) << car->object().name() << " is still at the grid";
    EXPECT_EQ(resets, 0);
    EXPECT_LT(glm::length(player->transform().position() - playerStart), 0.5f) << "nobody pushed the waiting player";
}

// Split screen: the second player gets a car of their own in the last-but-one
// slot, driven by their own driver (not an AI car to ride along in); the other
// slots keep their racers, and once the race is on both players' cars wait
// where they stood while the racers get away.
TEST_P(CircuitGrid, TheSecondPlayerGetsACarOfTheirOwnInTheLastButOneSlot) {
    game::GameController::SplitScreenOnNextStart = true;
    ASSERT_NO_FATAL_FAILURE(loadScene(GetParam()));
    run(0.02f);
    game::GameController::SplitScreenOnNextStart = false;
    engine::Scene& scene = runtime->scene();
    auto* controller = game::GameController::Instance();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->SplitScreen);
    vehicle::CarController* first = controller->PlayerCar1.get();
    vehicle::CarController* second = controller->PlayerCar2.get();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    ASSERT_TRUE(controller->Player2);
    EXPECT_EQ(controller->Player2->Vehicle(), second);
    for (vehicle::CarController* car : {first, second}) {
        ASSERT_NE(car->CarControl(), nullptr);
        EXPECT_EQ(dynamic_cast<ai::BaseAIControl*>(car->CarControl()), nullptr) << car->object().name() << " is driven by an AI";
        EXPECT_EQ(car->object().getComponent<ai::RaceAIControl>(), nullptr) << car->object().name() << " carries a race driver";
    }
    EXPECT_NE(first->CarControl(), second->CarControl()) << "each player drives their own car";

    const auto grid = scene.findAllWithTag("Respawn");
    ASSERT_GE(grid.size(), 10u);
    EXPECT_EQ(carOn(scene, *grid.back()), first);
    EXPECT_EQ(carOn(scene, *grid[grid.size() - 2]), second) << "the second player stands in the last-but-one slot";
    std::vector<vehicle::CarController*> racers;
    for (std::size_t i = 0; i + 2 < grid.size(); ++i) {
        vehicle::CarController* car = carOn(scene, *grid[i]);
        ASSERT_NE(car, nullptr) << "slot " << i + 1 << " is empty";
        EXPECT_NE(dynamic_cast<ai::RaceAIControl*>(car->CarControl()), nullptr) << car->object().name();
        racers.push_back(car);
    }
    int onTheSecondSlot = 0;
    for (vehicle::CarController* car : scene.findComponents<vehicle::CarController>())
        if (glm::length(car->transform().position() - grid[grid.size() - 2]->transform().position()) < 3.0f) ++onTheSecondSlot;
    EXPECT_EQ(onTheSecondSlot, 1) << "the racer that stood there made way";

    const glm::vec3 secondStart = second->transform().position();
    run(10);
    for (vehicle::CarController* car : racers)
        EXPECT_GT(glm::length(car->transform().position() - secondStart), 40.0f) << car->object().name() << " is still at the grid";
    EXPECT_LT(glm::length(second->transform().position() - secondStart), 0.5f) << "the second player's car drove off by itself";
}

INSTANTIATE_TEST_SUITE_P(Circuits, CircuitGrid, ::testing::Values("circuit", "circuit_short"));

}  // namespace
