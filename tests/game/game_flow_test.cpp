// The game controller's choices: which car each player drives, next car,
// respawn, time scale and its text, and the rig per player.

#include <gtest/gtest.h>

#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/engine_types.h"
#include "engine/input/input_system.h"
#include "engine/input/keyboard.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/text.h"
#include "foundation/foundation_types.h"
#include "foundation/settings.h"
#include "game/game_controller.h"
#include "game/game_types.h"
#include "game/player_controller.h"
#include "input/input_game_types.h"
#include "input/user_input.h"
#include "vehicle/vehicle_types.h"

using game::GameController;
using vehicle::CarController;

namespace {

// Plays a live runtime through simulated key presses and compares which car each player's rig ends
// up driving. SetUp registers types and clears cached resources before it adds the controller;
// each test then places its cars and start positions and runs a first frame, in which the
// controller chooses cars and builds rigs. Later changes come through press() or direct calls on
// the controller. The handles and lists of the controller, such as PlayerCar1, AllCars and
// VehiclePrefabs, are the shared state most checks read.
class GameFlow : public ::testing::Test {
protected:
    void SetUp() override {
        engine::registerEngineTypes();
        foundation::registerFoundationTypes();
        vehicle::registerVehicleTypes();
        engine::resources().clear();  // an earlier test may have asked for the settings before their types existed
        foundation::B::Reset();
        game::registerGameTypes();
        input::registerInputGameTypes();
        engine::Time::reset();
        input.attach(runtime);
        ASSERT_NE(foundation::B::ResourcesSettings(), nullptr);
        // Set before the controller exists, so the rig prefab is in place when the first frame
        // builds the rigs.
        foundation::B::ResourcesSettings()->PlayerControllerPrefab = engine::resources().prefab("player_rig");
        controller = runtime.scene().createObject("GameController")->addComponent<GameController>();
    }
    // The time scale is static state that outlives the runtime, so a test ending at 0.1 or 2 must
    // not pass it on to later suites.
    void TearDown() override { engine::Time::setTimeScale(1.0f); }
    // Clones a prefab unrotated at height 0.5 and returns its car. The prefab name must be a known
    // one, since the result is dereferenced at once; tests pass different x values to keep cars
    // apart.
    CarController* sceneCar(const char* prefab, const char* name, float x) {
        engine::SceneObject* o = runtime.scene().clone(*engine::resources().prefab(prefab), glm::vec3(x, 0.5f, 0), glm::quat(1, 0, 0, 0));
        o->setName(name);
        return o->getComponent<CarController>();
    }
    // The tag is what makes this object a start. Creation order matters to callers: the
    // split-screen test expects the second player's car at the second start made.
    engine::SceneObject* startPosition(const glm::vec3& at) {
        engine::SceneObject* o = runtime.scene().createObject("Start");
        o->setTag("Respawn");
        o->transform().setPosition(at);
        return o;
    }
    // Holds the key for one frame and releases it for another, so pressing the same key again
    // counts as a new press. Each call moves the game on by two frames.
    void press(const char* key) {
        keyboard.queueKey(key, true);
        runtime.frame(0.02f);
        keyboard.queueKey(key, false);
        runtime.frame(0.02f);
    }
    // Gives an empty string for an empty handle or an object without a car, so a comparison fails
    // instead of crashing.
    static std::string carNameOf(const engine::Handle<engine::SceneObject>& templ) {
        CarController* c = templ ? templ->getComponent<CarController>() : nullptr;
        return c ? c->VehicleName : std::string();
    }
    CarController* drivenBy(const engine::Handle<input::InitializePlayer>& rig) { return rig ? rig->Car() : nullptr; }

    // Declared before the runtime, so it already captures while the runtime is built and still
    // does while it is destroyed.
    engine::LogCapture log;
    engine::Runtime runtime;
    engine::input::InputSystem input;
    // Initialised from input, so it has to stay declared after it.
    engine::input::Keyboard& keyboard = input.addKeyboard();
    GameController* controller = nullptr;
};

TEST_F(GameFlow, NCyclesThroughThreeCars) {
    // Both models the settings list are already in the scene, so N has nothing to bring in and
    // only walks A, B, C and back to A.
    CarController* cars[] = {sceneCar("hatchback", "A", 0), sceneCar("hatchback", "B", 5), sceneCar("sportscar", "C", 10)};
    runtime.frame(0.02f);
    EXPECT_EQ(controller->PlayerCar1.get(), cars[0]);
    EXPECT_EQ(drivenBy(controller->Player1), cars[0]);
    EXPECT_EQ(controller->Player1->object().name(), "PlayerController_A");
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "Player for A is initialized"));
    for (CarController* expected : {cars[1], cars[2], cars[0]}) {
        press("n");
        EXPECT_EQ(controller->PlayerCar1.get(), expected);
        EXPECT_EQ(drivenBy(controller->Player1), expected);
    }
    // Three cars of two models still give three entries: the list has one template per car, and
    // index 2 belongs to car C.
    ASSERT_EQ(controller->VehiclePrefabs.size(), 3u);
    EXPECT_EQ(controller->VehiclePrefabs[2]->VehicleName, "sportscar");
}

TEST_F(GameFlow, OneCarReinitialisesTheSameRig) {
    // The only car there is: the settings list nothing the scene does not have.
    auto* settings = foundation::B::GameSettings();
    const auto saved = settings->AvailableVehicles;
    settings->AvailableVehicles.resize(1);
    ASSERT_EQ(carNameOf(settings->AvailableVehicles[0]), "hatchback");
    CarController* car = sceneCar("hatchback", "Solo", 0);
    runtime.frame(0.02f);
    input::InitializePlayer* rig = controller->Player1.get();
    ASSERT_NE(rig, nullptr);
    press("n");
    settings->AvailableVehicles = saved;
    EXPECT_EQ(controller->Player1.get(), rig);
    EXPECT_EQ(rig->Car(), car);
    auto* driver = rig->object().getComponentInChildren<input::UserInput>();
    ASSERT_NE(driver, nullptr);
    // The rig has now been initialised twice for the same car, by the first frame and by N. If the
    // second pass added its bindings on top of the first, this one press would raise the gear by
    // 2.
    keyboard.queueKey("leftShift", true);
    const int gear = car->CurrentGear();
    runtime.frame(0.02f);
    EXPECT_EQ(car->CurrentGear(), gear + 1);  // once, not once per binding
}

TEST_F(GameFlow, SplitScreenWithOneCarSpawnsTheSecondAtTheSecondStart) {
    startPosition(glm::vec3(0, 1, 0));
    startPosition(glm::vec3(20, 1, 40));
    controller->SplitScreen = true;
    // The only scene car goes to player one, which leaves player two without any and forces a
    // spawn.
    CarController* car = sceneCar("sportscar", "Scene car", 0);
    runtime.frame(0.02f);
    EXPECT_EQ(controller->PlayerCar1.get(), car);
    ASSERT_TRUE(controller->PlayerCar2);
    EXPECT_EQ(controller->PlayerCar2->VehicleName, "hatchback");  // first car of AvailableVehicles
    EXPECT_NEAR(glm::distance(controller->PlayerCar2->transform().position(), glm::vec3(20, 1, 40)), 0.0f, 0.5f);
    EXPECT_EQ(controller->AllCars.size(), 2u);
    EXPECT_EQ(drivenBy(controller->Player2), controller->PlayerCar2.get());
}

TEST_F(GameFlow, F2ReplacesTheCarTwoUnitsAboveIt) {
    CarController* old = sceneCar("hatchback", "Old", 3);
    runtime.frame(0.02f);
    // Copied now, because the old car is replaced by the key press and must not be read
    // afterwards.
    const glm::vec3 at = old->transform().position();
    press("f2");
    CarController* fresh = controller->PlayerCar1.get();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    // The replacement takes over the old car's index in both lists rather than being appended, so
    // the next-car order is unchanged.
    EXPECT_EQ(controller->AllCars[0].get(), fresh);
    EXPECT_EQ(controller->AllVehicles[0].get(), fresh);
    EXPECT_EQ(drivenBy(controller->Player1), fresh);
    EXPECT_GT(fresh->transform().position().y, at.y + 1.0f);  // 2 up, then it starts to fall
}

TEST_F(GameFlow, NBringsInEveryCarOfTheSettingsWhereThePlayerStands) {
    // No car in the scene: the first of the settings is spawned, N swaps in the
    // others in the list's order and comes back round, one car at a time.
    runtime.frame(0.02f);
    ASSERT_TRUE(controller->PlayerCar1);
    std::vector<std::string> driven{controller->PlayerCar1->VehicleName};
    for (int i = 0; i < 3; ++i) {
        // The car is moved to x = 7, 14 and 21 before the successive swaps, so a car put at a
        // fixed start or at the previous place would fail the position check.
        controller->PlayerCar1->transform().setPosition(glm::vec3(7.0f * static_cast<float>(i + 1), 0.5f, 3.0f));
        press("n");
        ASSERT_TRUE(controller->PlayerCar1);
        driven.push_back(controller->PlayerCar1->VehicleName);
        EXPECT_EQ(drivenBy(controller->Player1), controller->PlayerCar1.get());
        EXPECT_NEAR(controller->PlayerCar1->transform().position().x, 7.0f * static_cast<float>(i + 1), 0.01f) << "where the last car stood";
        EXPECT_EQ(runtime.scene().findComponents<CarController>().size(), 1u) << "the car it replaced is gone";
        EXPECT_EQ(controller->AllCars.size(), 1u);
        // A swap has to keep these lists equally long, as each car is paired with the template at
        // its own index.
        EXPECT_EQ(controller->AllVehicles.size(), controller->VehiclePrefabs.size());
    }
    // The first name comes from the opening frame and the other three from N. With two cars in the
    // settings, the second press is already back at the hatchback.
    EXPECT_EQ(driven, (std::vector<std::string>{"hatchback", "sportscar", "hatchback", "sportscar"}));
    press("f2");
    EXPECT_EQ(controller->PlayerCar1->VehicleName, "sportscar") << "a respawn keeps the car that N brought in";
}

TEST_F(GameFlow, NAfterTheSceneCarsBringsInTheSettingsCarsTheSceneLacks) {
    CarController* sceneCarA = sceneCar("hatchback", "A", 0);
    runtime.frame(0.02f);
    // The scene has a hatchback, so the sportscar is the one listed model it lacks.
    press("n");
    CarController* brought = controller->PlayerCar1.get();
    ASSERT_NE(brought, nullptr);
    EXPECT_EQ(brought->VehicleName, "sportscar");
    EXPECT_TRUE(sceneCarA->object().activeSelf()) << "a scene car stays where it is";
    press("n");
    EXPECT_EQ(controller->PlayerCar1.get(), sceneCarA);
    // Two cars now stand in the scene and N alternates between them. The pointer comparison proves
    // that the same sportscar is driven again, not a newly spawned one.
    press("n");
    EXPECT_EQ(controller->PlayerCar1.get(), brought) << "once in the scene it is one of the cars at hand";
}

TEST_F(GameFlow, SplitScreenPlayersGetTheirOwnPaint) {
    startPosition(glm::vec3(0, 1, 0));
    startPosition(glm::vec3(20, 1, 40));
    controller->SplitScreen = true;
    runtime.frame(0.02f);
    ASSERT_TRUE(controller->PlayerCar1);
    ASSERT_TRUE(controller->PlayerCar2);
    // Returns copies of the colours, so the first player's list stays usable after respawns have
    // replaced the cars. Empty material slots are skipped.
    auto paints = [](CarController& car) {
        std::vector<engine::Color> out;
        for (engine::Renderer* r : car.object().getComponentsInChildren<engine::Renderer>(true))
            for (const engine::MaterialPtr& m : r->sharedMaterials())
                if (m && m->name == "paint") out.push_back(m->color);
        return out;
    };
    const auto first = paints(*controller->PlayerCar1);
    ASSERT_FALSE(first.empty());
    // The second pass runs after F2, so the paint has to survive a respawn and not just the first
    // setup.
    for (int respawn = 0; respawn < 2; ++respawn) {
        const auto second = paints(*controller->PlayerCar2);
        ASSERT_FALSE(second.empty());
        for (const engine::Color& c : second) {
            EXPECT_NEAR(c.r, controller->SecondPlayerPaint.r, 1e-6f) << respawn;
            EXPECT_NEAR(c.b, controller->SecondPlayerPaint.b, 1e-6f) << respawn;
            // Red and blue differences are added up and must exceed 0.3, which asks for clearly
            // different paints rather than a rounding difference.
            EXPECT_GT(std::abs(c.b - first.front().b) + std::abs(c.r - first.front().r), 0.3f);
        }
        press("f2");
    }
    // Recolouring a shared material in place would change the prefab and with it later clones.
    // Player one drives the first listed car, a hatchback with its normal paint, so its colour is
    // the reference.
    const auto templatePaint = paints(*engine::resources().prefab("hatchback")->getComponent<CarController>());
    ASSERT_FALSE(templatePaint.empty());
    EXPECT_NEAR(templatePaint.front().r, first.front().r, 1e-6f) << "the template keeps its paint";
}

TEST_F(GameFlow, TheHudBringsTheTimeScaleTextShownWhileTheScaleIsNotOne) {
    engine::Time::setTimeScale(0.5f);  // left so by the previous scene
    sceneCar("hatchback", "A", 0);
    runtime.frame(0.02f);
    // The test never assigned this text, unlike the next one, so it has to come from what the
    // controller set up itself.
    ASSERT_TRUE(controller->TimeScaleText);
    EXPECT_TRUE(controller->TimeScaleText->object().activeInHierarchy());
    EXPECT_EQ(controller->TimeScaleText->text, "Time scale: 0.5");
    // Five steps of 0.1 take the scale from 0.5 to 1, where the text is hidden.
    for (int i = 0; i < 5; ++i) press("equals");
    EXPECT_FALSE(controller->TimeScaleText->object().activeInHierarchy());
}

TEST_F(GameFlow, TimeScaleStepsAndItsText) {
    engine::SceneObject* t = runtime.scene().createObject("TimeScale");
    auto* text = t->addComponent<engine::Text>();
    // Handed over before the first frame, so the controller works with this text.
    controller->TimeScaleText = text;
    sceneCar("hatchback", "A", 0);
    runtime.frame(0.02f);
    // The object was created active; the first frame hides it because the scale is 1.
    EXPECT_FALSE(t->activeSelf());
    press("equals");
    EXPECT_EQ(text->text, "Time scale: 1.1");
    EXPECT_TRUE(t->activeSelf());
    // The game's audio bus has to follow the time scale, so sound slows down and speeds up with
    // the action.
    EXPECT_FLOAT_EQ(engine::audio::busPitch("bus:/Game"), engine::Time::timeScale());
    // Fifteen steps from 1.1 would give 2.6, so this runs into the upper limit of 2.
    for (int i = 0; i < 15; ++i) controller->ChangeTimeScale(0.1f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 2.0f);
    EXPECT_EQ(text->text, "Time scale: 2");
    // Thirty steps from 2 would end at -1; the lower limit of 0.1 keeps time moving forwards.
    for (int i = 0; i < 30; ++i) controller->ChangeTimeScale(-0.1f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.1f);
    // From 0.1, nine steps lead back to 1. The text must hide again even after both limits were
    // hit.
    for (int i = 0; i < 9; ++i) controller->ChangeTimeScale(0.1f);
    EXPECT_FALSE(t->activeSelf());
}

TEST_F(GameFlow, UnknownVehicleNameFallsBackToTheFirstVehicle) {
    CarController* first = sceneCar("sportscar", "First", 0);
    CarController* odd = sceneCar("hatchback", "Odd", 5);
    odd->VehicleName = "no such car";
    runtime.frame(0.02f);
    ASSERT_EQ(controller->VehiclePrefabs.size(), 2u);
    // No listed vehicle has the odd car's name, so its template is the scene's first car itself,
    // although the odd car was cloned from a hatchback.
    EXPECT_EQ(controller->VehiclePrefabs[1].get(), first);
    // N moves on to the odd car and F2 then rebuilds it from its fallback template, which is why
    // the name changes to sportscar.
    press("n");
    press("f2");
    EXPECT_EQ(controller->PlayerCar1->VehicleName, "sportscar");
}

TEST_F(GameFlow, SceneCarServingAsItsOwnTemplateRespawnsRepeatedly) {
    CarController* only = sceneCar("hatchback", "Custom", 0);
    only->VehicleName = "custom build";
    runtime.frame(0.02f);
    // The name matches nothing in the settings and no other car comes before it, so the car is its
    // own fallback.
    ASSERT_EQ(controller->VehiclePrefabs[0].get(), only);
    // One respawn is not enough to test this: it removes the car that was also the template. The
    // second round works only if the template entry has moved on to the replacement.
    for (int i = 0; i < 2; ++i) {
        CarController* before = controller->PlayerCar1.get();
        press("f2");
        ASSERT_TRUE(controller->PlayerCar1);
        EXPECT_NE(controller->PlayerCar1.get(), before) << i;
        EXPECT_EQ(controller->PlayerCar1->VehicleName, "custom build");
        EXPECT_EQ(controller->VehiclePrefabs[0].get(), controller->PlayerCar1.get());
    }
}

TEST_F(GameFlow, NoCarAnywhereCreatesNoRig) {
    auto* settings = foundation::B::GameSettings();
    auto saved = settings->AvailableVehicles;
    // The scene has no car either, so the first frame finds nothing to hand to the player.
    settings->AvailableVehicles.clear();
    runtime.frame(0.02f);
    settings->AvailableVehicles = saved;
    EXPECT_FALSE(controller->Player1);
    controller->SetNextCar();  // nothing to cycle: no crash
    EXPECT_FALSE(controller->PlayerCar1);
}

TEST_F(GameFlow, RespawnOfACarMissingFromTheVehicleListUsesItsName) {
    CarController* listed = sceneCar("hatchback", "Listed", 0);
    runtime.frame(0.02f);
    // Made after the first frame, so the controller has not collected it. Adding it to AllCars
    // alone leaves two cars there against one entry in AllVehicles.
    CarController* hidden = sceneCar("sportscar", "Hidden", 9);
    controller->AllCars.emplace_back(hidden);
    controller->PlayerCar1 = hidden;
    // The car sits at index 1, where AllVehicles has no entry, so its template has to be found
    // through VehicleName.
    controller->TryResetCar();
    ASSERT_TRUE(controller->PlayerCar1);
    EXPECT_EQ(controller->PlayerCar1->VehicleName, "sportscar");
    EXPECT_EQ(controller->AllCars[1].get(), controller->PlayerCar1.get());
    // The respawn replaces the entry in AllCars but must not lengthen or overwrite this shorter
    // list.
    EXPECT_EQ(controller->AllVehicles.size(), 1u);
    EXPECT_EQ(controller->AllVehicles[0].get(), listed);
}

TEST_F(GameFlow, RigWithoutVehicleDestroysItself) {
    auto* rig = runtime.scene().clone(*engine::resources().prefab("player_rig"))->getComponent<game::PlayerController>();
    ASSERT_NE(rig, nullptr);
    // The handle turns empty when its object is destroyed, whereas the raw pointer would dangle
    // and could not be tested.
    engine::Handle<game::PlayerController> handle(rig);
    // Drops messages from the setup, so the count below covers Initialize alone.
    log.clear();
    EXPECT_FALSE(rig->Initialize(nullptr));
    EXPECT_EQ(log.count(engine::LogLevel::Error), 1u);
    runtime.frame(0.02f);
    EXPECT_FALSE(handle);
}

}  // namespace
