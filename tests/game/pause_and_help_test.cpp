// The driving scene's pause menu (time stopped, the previous scale restored
// however the pause ends) and the help overlay (first drive, F1, the device in use).

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/engine_types.h"
#include "engine/input/gamepad.h"
#include "engine/input/input_system.h"
#include "engine/input/keyboard.h"
#include "engine/platform/platform.h"
#include "engine/platform/preferences.h"
#include "foundation/foundation_types.h"
#include "foundation/settings.h"
#include "engine/audio/audio_service.h"
#include "game/game_controller.h"
#include "game/game_types.h"
#include "game/help_overlay.h"
#include "game/pause_menu.h"
#include "input/input_game_types.h"
#include "input/user_input.h"
#include "vehicle/vehicle_types.h"

using game::GameController;
using game::HelpOverlay;
using game::PauseMenu;

namespace {

// Runs the driving scene in a full runtime with a simulated keyboard. loadDrivingScene() finds the
// controller, the pause menu and the help overlay, press() and run() move time on in frames of
// 0.02 s, and the tests read the time scale, the sound bus pitch and the panels. Those three
// pointers belong to the loaded scene, so after another load they must be looked up again. Time,
// the first-drive mark and the audio buses are static and are reset around a test.
class DrivingHud : public ::testing::Test {
protected:
    void SetUp() override {
        // Component types have to be registered before a scene that uses them is loaded.
        engine::registerEngineTypes();
        foundation::registerFoundationTypes();
        vehicle::registerVehicleTypes();
        engine::resources().clear();
        foundation::B::Reset();
        game::registerGameTypes();
        input::registerInputGameTypes();
        engine::Time::reset();
        // The mark outlives a scene and a runtime; left from an earlier test, it would keep the
        // help from showing at the start.
        HelpOverlay::ResetFirstDrive();
        input::UserInput::DevicePlayer1 = {};
        // The folder carries the test's name, so tests running side by side in separate processes
        // do not share stored options.
        prefsFolder = std::filesystem::temp_directory_path() /
                      ("driving_hud_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that ended before its TearDown may have left behind.
        std::filesystem::remove_all(prefsFolder);
        engine::setPreferencesFolder(prefsFolder);  // the options panel's switches store here
        input.attach(runtime);
    }
    void TearDown() override {
        // A test that ends while paused leaves the scale at 0, which would stop the clock for the
        // next one.
        engine::Time::setTimeScale(1.0f);
        engine::audio::resetBuses();
        std::filesystem::remove_all(prefsFolder);
    }
    // The proving ground as the game loads it, and its first frame.
    void loadDrivingScene() {
        ASSERT_TRUE(runtime.loadSceneNow("proving_ground"));
        runtime.frame(0.02f);
        controller = GameController::Instance();
        ASSERT_NE(controller, nullptr);
        // Calling front() on an empty list is undefined, so a missing component becomes null and
        // is reported by the assertion below.
        pause = runtime.scene().findComponents<PauseMenu>().empty() ? nullptr : runtime.scene().findComponents<PauseMenu>().front();
        auto helps = runtime.scene().findComponents<HelpOverlay>();
        help = helps.empty() ? nullptr : helps.front();
        ASSERT_NE(pause, nullptr);
        ASSERT_NE(help, nullptr);
    }
    // The key is down for one frame and up for the next, so one call is one press and takes 0.04 s
    // of real time.
    void press(const char* key) {
        keyboard.queueKey(key, true);
        runtime.frame(0.02f);
        keyboard.queueKey(key, false);
        runtime.frame(0.02f);
    }
    // Seconds are real ones: run(1.0f) makes 50 frames whatever the time scale, so it still steps
    // while the game is paused. The 0.5 rounds the count instead of cutting it off.
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) runtime.frame(0.02f);
    }

    std::filesystem::path prefsFolder;
    engine::LogCapture log;
    engine::Runtime runtime;
    engine::input::InputSystem input;
    // Initialised from input, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    engine::input::Keyboard& keyboard = input.addKeyboard();
    GameController* controller = nullptr;
    PauseMenu* pause = nullptr;
    HelpOverlay* help = nullptr;
};

TEST_F(DrivingHud, EscapePausesTheGameAndEscapeAgainResumesAtTheFormerScale) {
    loadDrivingScene();
    // Not 1, so that a resume which simply set normal speed would be noticed.
    engine::Time::setTimeScale(0.5f);
    // Held through the whole pause and released at the end, so the car can drive on afterwards
    // without a new key press.
    keyboard.queueKey("w", true);
    run(1.0f);
    vehicle::CarController* car = controller->PlayerCar1.get();
    ASSERT_NE(car, nullptr);
    press("escape");
    ASSERT_TRUE(pause->IsPaused());
    EXPECT_TRUE(pause->PausePanel->activeInHierarchy());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(engine::audio::busPitch("bus:/Game"), 0.0f) << "the game's sounds stop with its clock";
    // Taken once the pause is in force, which is why position and game time can be compared
    // exactly after another 50 frames.
    const glm::vec3 at = car->transform().position();
    const float gameTime = engine::Time::time();
    run(1.0f);
    EXPECT_EQ(car->transform().position(), at) << "nothing moves while paused";
    EXPECT_EQ(engine::Time::time(), gameTime);
    press("n");
    EXPECT_EQ(controller->PlayerCar1.get(), car) << "the shortcuts wait while paused";
    press("escape");
    EXPECT_FALSE(pause->IsPaused());
    EXPECT_FALSE(pause->PausePanel->activeInHierarchy());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
    EXPECT_FLOAT_EQ(engine::audio::busPitch("bus:/Game"), 0.5f);
    // Half a real second at scale 0.5 is a quarter of a second of game time, hence the small
    // distance asked for.
    run(0.5f);
    EXPECT_GT(glm::length(car->transform().position() - at), 0.05f) << "the car drives on";
    keyboard.queueKey("w", false);
}

TEST_F(DrivingHud, PauseMenuButtonsResumeRestartOpenOptionsAndGoBackToTheMenu) {
    struct Case {
        const char* button;
        const char* sceneAfter;  // empty: the same scene object stays
        bool pausedAfter;
        bool optionsAfter;
    } cases[] = {
        {"Resume", "", false, false},
        {"Options", "", true, true},
        {"Restart", "proving_ground", false, false},
        {"Menu", "menulevel", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Loaded afresh for each button, because the case before may have ended in the menu or
        // still be paused with the options open.
        loadDrivingScene();
        // Set after loading and before Escape, since the pause remembers the scale it finds when
        // it begins.
        engine::Time::setTimeScale(0.7f);
        press("escape");
        ASSERT_TRUE(pause->IsPaused());
        engine::Button* button = nullptr;
        // Picks the button by its object's name; if several matched, the last one found would be
        // used.
        for (engine::Button* b : runtime.scene().findComponents<engine::Button>())
            if (b->object().name() == c.button) button = b;
        ASSERT_NE(button, nullptr);
        PauseMenu* before = pause;
        button->click();
        runtime.frame(0.02f);
        // A non-empty name means that the old scene is gone and before with it, so this branch
        // must continue without touching that pointer.
        if (*c.sceneAfter) {
            EXPECT_EQ(runtime.activeSceneName(), c.sceneAfter);
            EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.7f) << "the next scene runs at the scale the pause stopped";
            continue;
        }
        EXPECT_EQ(before->IsPaused(), c.pausedAfter);
        EXPECT_EQ(before->OptionsShown(), c.optionsAfter);
        // The pause panel gives way to the options: with the game paused and the options open it
        // is hidden, although IsPaused() stays true.
        EXPECT_EQ(before->PausePanel->activeInHierarchy(), c.pausedAfter && !c.optionsAfter);
        if (c.optionsAfter) {
            press("escape");  // closes the options, still paused
            EXPECT_TRUE(before->IsPaused());
            EXPECT_FALSE(before->OptionsShown());
            EXPECT_TRUE(before->PausePanel->activeInHierarchy());
        }
    }
}

TEST_F(DrivingHud, ASceneLeftWhilePausedGivesBackTheTimeScale) {
    loadDrivingScene();
    engine::Time::setTimeScale(1.3f);
    press("escape");
    ASSERT_EQ(engine::Time::timeScale(), 0.0f);
    // Leaves the scene without going through the pause menu's buttons, so the scale has to come
    // back from the menu's own end and not from a click.
    runtime.requestSceneLoad("crash_test");
    runtime.frame(0.02f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.3f);
    EXPECT_FLOAT_EQ(engine::audio::busPitch("bus:/Game"), 1.3f);
}

TEST_F(DrivingHud, HelpShowsForTheFirstSecondsOfTheFirstDriveOnly) {
    loadDrivingScene();
    EXPECT_TRUE(help->Shown());
    EXPECT_TRUE(help->KeyboardHelp->activeSelf());
    EXPECT_FALSE(help->GamepadHelp->activeSelf());
    // Stops half a second short of the limit; the next run of one second ends about half a second
    // past it. The margins absorb the frame already run while loading.
    run(help->ShowSeconds - 0.5f);
    EXPECT_TRUE(help->Shown());
    run(1.0f);
    EXPECT_FALSE(help->Shown());
    press("f3");  // the same scene again: no longer the first drive
    runtime.frame(0.02f);
    // The reload destroyed the former overlay, so the old pointer must not be used any more.
    help = runtime.scene().findComponents<HelpOverlay>().front();
    EXPECT_FALSE(help->Shown());
    press("f1");
    EXPECT_TRUE(help->Shown());
    run(help->ShowSeconds + 1.0f);
    EXPECT_TRUE(help->Shown()) << "asked for, it stays";
    press("f1");
    EXPECT_FALSE(help->Shown());
}

TEST_F(DrivingHud, OnAPhoneHelpWaitsToBeAskedFor) {
    // Set before the scene loads, because the overlay decides at its start whether to show itself.
    engine::platform::setForceMobile(true);
    loadDrivingScene();
    EXPECT_FALSE(help->Shown());
    press("f1");
    EXPECT_TRUE(help->Shown());
    // TearDown leaves this switch alone, so the test puts it back itself.
    engine::platform::setForceMobile(false);
}

TEST_F(DrivingHud, HelpFollowsTheDeviceInUse) {
    engine::input::Gamepad& pad = input.addGamepad("Pad", "hw-pad");
    loadDrivingScene();
    // Goes from pad to keyboard and back, so the change is seen in both directions, the last time
    // through an analogue trigger instead of a button.
    struct Step {
        const char* device;
        const char* control;
        HelpOverlay::Device expected;
    } steps[] = {
        {"pad", "buttonSouth", HelpOverlay::Device::Gamepad},
        {"keyboard", "w", HelpOverlay::Device::Keyboard},
        {"pad", "rightTrigger", HelpOverlay::Device::Gamepad},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.control);
        // The cast gives both branches the same base type. Comparing through std::string compares
        // the text; two plain char pointers would compare addresses.
        engine::input::InputDevice& device = std::string(s.device) == "pad" ? static_cast<engine::input::InputDevice&>(pad) : keyboard;
        device.queueValue(s.control, 1.0f);
        runtime.frame(0.02f);
        // The release is input as well, and the device in use has to remain the same after it.
        device.queueValue(s.control, 0.0f);
        runtime.frame(0.02f);
        EXPECT_EQ(help->DeviceInUse(), s.expected);
        EXPECT_EQ(help->GamepadHelp->activeSelf(), s.expected == HelpOverlay::Device::Gamepad);
        EXPECT_EQ(help->KeyboardHelp->activeSelf(), s.expected == HelpOverlay::Device::Keyboard);
    }
}

}  // namespace
