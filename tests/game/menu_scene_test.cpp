// The menu scene as shipped (every button leads somewhere real), its other
// buttons (quit, split screen, the options panel) and the circling backdrop camera.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/resources.h"
#include "engine/platform/platform.h"
#include "game/game_controller.h"
#include "game/menu.h"
#include "game/menu_action.h"
#include "game/orbiting_view.h"
#include "menu_options_fixture.h"
#include "vehicle/vehicle_types.h"

using game::MenuAction;
using game::MenuActionKind;

namespace {

// Drives the menu through whole frames: a test loads the menu scene or stages its own objects,
// sends a click, a key or a pad press, runs frames of 0.02 s and then reads the active scene, a
// panel's state or the camera's transform. The quit request and the split screen flag live outside
// the scene, so they are cleared both before and after a test. A scene asked for by a button is
// checked after a further frame, not straight after the click.
class MenuScene : public menu_test::MenuOptions {
protected:
    void SetUp() override {
        MenuOptions::SetUp();
        // Registered before a scene is loaded, because the buttons lead to driving scenes whose
        // objects use vehicle components.
        vehicle::registerVehicleTypes();
        engine::platform::clearQuitRequest();
        game::GameController::SplitScreenOnNextStart = false;
    }
    void TearDown() override {
        // The quit test leaves a request pending and the split screen test leaves the flag set;
        // without this both would leak into whatever runs next in the process.
        engine::platform::clearQuitRequest();
        game::GameController::SplitScreenOnNextStart = false;
        MenuOptions::TearDown();
    }
    // Btn is not assigned here: the action has to pick up the button of its own object. That is
    // why the button is added and Action is set while the object is still staged, before
    // setActive. The button parameter is an output, overwritten by each call.
    MenuAction* action(MenuActionKind kind, engine::Button*& button) {
        engine::SceneObject* o = staged("Action");
        button = o->addComponent<engine::Button>();
        MenuAction* a = o->addComponent<MenuAction>();
        a->Action = kind;
        o->setActive(true);
        return a;
    }
};

TEST_F(MenuScene, EveryButtonOfTheMenuSceneLoadsASceneOfTheBuild) {
    ASSERT_TRUE(runtime.loadSceneNow("menulevel"));
    runtime.frame(0.02f);
    auto menus = runtime.scene().findComponents<game::Menu>();
    // The next line takes the front element, so a scene without a menu has to stop the test here.
    ASSERT_EQ(menus.size(), 1u);
    const game::Menu& menu = *menus.front();
    ASSERT_GE(menu.ButtonScenes.size(), 4u);
    const auto& build = engine::resources().buildScenes();
    for (const auto& entry : menu.ButtonScenes) {
        EXPECT_TRUE(entry.Btn) << entry.Scene.SceneName;
        // Names are compared exactly, so a scene renamed in the build list but not in the menu's
        // data fails here, with its name in the message.
        EXPECT_NE(std::find(build.begin(), build.end(), entry.Scene.SceneName), build.end()) << entry.Scene.SceneName;
    }
    EXPECT_TRUE(menu.GamepadPlayer1 && menu.GamepadPlayer2 && menu.MainParent && menu.HelpUIParent);
    for (const MenuAction* a : runtime.scene().findComponents<MenuAction>(true)) {
        EXPECT_TRUE(a->Btn || a->object().getComponent<engine::Button>()) << a->object().name();  // an inactive one takes its own at creation
        if (a->Action == MenuActionKind::SplitScreen) {
            EXPECT_NE(std::find(build.begin(), build.end(), a->Scene.SceneName), build.end()) << a->Scene.SceneName;
        }
        if (a->Action == MenuActionKind::TogglePanel) {
            EXPECT_TRUE(a->Panel) << a->object().name();
        }
    }
    EXPECT_FALSE(log.contains(engine::LogLevel::Error, "menulevel.json")) << "the scene's own data has no fault";
}

TEST_F(MenuScene, QuitSplitScreenAndPanelButtons) {
    engine::Button* button = nullptr;
    MenuAction* quit = action(MenuActionKind::Quit, button);
    ASSERT_TRUE(quit->Btn);
    button->click();
    EXPECT_TRUE(engine::platform::quitRequested());

    engine::SceneObject* panel = runtime.scene().createObject("Panel");
    action(MenuActionKind::TogglePanel, button)->Panel = panel;
    // A created object starts active, so the first click hides the panel, the second shows it and
    // the third hides it again. Panel was set after the action became active, which works because
    // it is read at the click.
    for (bool expected : {false, true, false}) {
        button->click();
        EXPECT_EQ(panel->activeSelf(), expected);
    }

    MenuAction* split = action(MenuActionKind::SplitScreen, button);
    split->Scene.SceneName = "proving_ground";
    button->click();
    runtime.frame(0.02f);
    EXPECT_EQ(runtime.activeSceneName(), "proving_ground");
    EXPECT_TRUE(game::GameController::SplitScreenOnNextStart) << "until the scene's controller starts";
}

TEST_F(MenuScene, TheBackdropCameraCirclesInRealTimeLookingAtItsCentre) {
    // Expected angle is StartAngle plus DegreesPerSecond times real seconds: 10 + 10 * 2 = 30 at
    // scale 1 and also at scale 0, and 10 + 10 * 4 = 50 at half speed.
    struct Case {
        float timeScale;
        float seconds;
        float expectedAngle;
    } cases[] = {{1.0f, 2.0f, 30.0f}, {0.0f, 2.0f, 30.0f}, {0.5f, 4.0f, 50.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeScale);
        engine::SceneObject* o = staged("Camera");
        auto* view = o->addComponent<game::OrbitingView>();
        view->Center = {1.0f, 0.0f, 2.0f};
        view->Radius = 5.0f;
        view->Height = 3.0f;
        view->LookHeight = 1.0f;
        view->DegreesPerSecond = 10.0f;
        view->StartAngle = 10.0f;
        o->setActive(true);
        engine::Time::setTimeScale(c.timeScale);
        // Adding 0.5 rounds to the nearest frame count, so 2 s gives 100 frames even if the
        // division lands just below 100.
        for (int i = 0; i < static_cast<int>(c.seconds / 0.02f + 0.5f); ++i) runtime.frame(0.02f);
        engine::Time::setTimeScale(1.0f);
        // One frame turns the camera by 0.2 degrees, so the tolerance of 0.3 allows for one frame
        // more or less but not for two.
        EXPECT_NEAR(view->Angle(), c.expectedAngle, 0.3f);
        const glm::vec3 p = o->transform().position();
        EXPECT_NEAR(glm::length(glm::vec2(p.x - 1.0f, p.z - 2.0f)), 5.0f, 1e-3f);
        EXPECT_NEAR(p.y, 3.0f, 1e-4f);
        const glm::vec3 forward = o->transform().rotation() * glm::vec3(0, 0, 1);
        // The point looked at is Center raised by LookHeight: (1, 0 + 1, 2).
        const glm::vec3 toTarget = glm::normalize(glm::vec3(1.0f, 1.0f, 2.0f) - p);
        EXPECT_GT(glm::dot(forward, toTarget), 0.9999f) << "it looks at the centre";
        runtime.scene().destroy(*o);
    }
}

}  // namespace

// Without a mouse: the arrows (or a pad's d-pad) walk the main panel's buttons
// from the top, and Enter (or the pad's south button) presses the highlighted one.
TEST_F(MenuScene, KeysAndAPadReachTheScenesWithoutAMouse) {
    // Net moves are 2, 1 and 3, so the cases end on different buttons; the second one goes past
    // its button and comes back, which proves that up works too.
    struct Case {
        bool pad;
        const char* scene;
        int downs, ups;
    } cases[] = {{false, "MobileScene", 2, 0}, {false, "mp1", 2, 1}, {true, "circuit", 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        ASSERT_TRUE(runtime.loadSceneNow("menulevel"));
        runtime.frame(0.02f);
        engine::input::Gamepad& pad = input.addGamepad("Pad", "hw-nav");
        // Holds the control for one frame and releases it for another, so that two taps in a row
        // count as two presses and not as one long one.
        const auto tap = [&](const char* key, const char* control) {
            if (c.pad) pad.queueValue(control, 1.0f);
            else keyboard.queueKey(key, true);
            runtime.frame(0.02f);
            if (c.pad) pad.queueValue(control, 0.0f);
            else keyboard.queueKey(key, false);
            runtime.frame(0.02f);
        };
        for (int i = 0; i < c.downs; ++i) tap("downArrow", "dpad/down");
        for (int i = 0; i < c.ups; ++i) tap("upArrow", "dpad/up");
        EXPECT_EQ(runtime.activeSceneName(), "menulevel") << "moving the highlight presses nothing";
        tap("enter", "buttonSouth");
        runtime.frame(0.02f);
        EXPECT_EQ(runtime.activeSceneName(), c.scene);
        // The pad is added anew in each pass, so it is removed here to leave the next pass with a
        // single pad.
        input.disconnect(pad);
    }
}
