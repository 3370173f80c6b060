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

INSTANTIATE_TEST_SUITE_P(Circuits, CircuitGrid, ::testing::Values("circuit", "circuit_short"));

}  // namespace
