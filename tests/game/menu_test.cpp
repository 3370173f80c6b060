// The menu: gamepad choice per player (restored, never shared), the scene
// buttons, the help panel and the hideable main panel.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "engine/core/resources.h"
#include "engine/platform/platform.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "game/menu.h"
#include "input/user_input.h"
#include "menu_options_fixture.h"

using game::Menu;
using input::UserInput;

namespace {

// Stages a menu with its dropdowns and panels, applies dropdown choices, clicks or key presses,
// and reads the outcome from the widgets, the UserInput devices, the menu's static getters and the
// preferences file. Pads are added and preferences written before makeMenu, because the menu
// restores its choices during the first frame that makeMenu runs. Dropdown value 0 means None, so
// value n stands for pad(n - 1). The player devices and the forced phone mode outlive a test and
// are therefore reset around it.
class MenuTest : public menu_test::MenuOptions {
protected:
    void SetUp() override {
        MenuOptions::SetUp();
        UserInput::DevicePlayer1 = {};
        UserInput::DevicePlayer2 = {};
    }
    void TearDown() override {
        UserInput::DevicePlayer1 = {};
        UserInput::DevicePlayer2 = {};
        // Reset here rather than in the phone test, so that it is undone however that test ends.
        engine::platform::setForceMobile(false);
        MenuOptions::TearDown();
    }
    // A menu with both dropdowns, a main and a help panel; its first frame has run.
    void makeMenu(bool canHide = false) {
        menuObject = staged("Menu");
        main = runtime.scene().createObject("Main");
        help = runtime.scene().createObject("Help");
        p1 = runtime.scene().createObject("PadP1")->addComponent<engine::Dropdown>();
        p2 = runtime.scene().createObject("PadP2")->addComponent<engine::Dropdown>();
        menu = menuObject->addComponent<Menu>();
        menu->CanHideMainMenu = canHide;
        menu->MainParent = main;
        menu->HelpUIParent = help;
        menu->GamepadPlayer1 = p1;
        menu->GamepadPlayer2 = p2;
        // Activated once the references are in place, so that the menu's start already finds its
        // dropdowns and panels.
        menuObject->setActive(true);
        runtime.frame(0.02f);
    }
    // There is no range check: i must be below the number of pads added, and callers turn an
    // expected -1 into null before they get here.
    engine::input::Gamepad* pad(int i) const { return pads[static_cast<std::size_t>(i)]; }
    void addPads(int count) {
        // Names count from 1 and hardware ids from 0, so pad(0) is shown as "Pad 1".
        for (int i = 0; i < count; ++i) pads.push_back(&input.addGamepad("Pad " + std::to_string(i + 1), "hw" + std::to_string(i)));
    }

    // In order of adding. The input system hands the devices out by reference and these are plain
    // pointers to them, so one must not be followed after its pad is disconnected.
    std::vector<engine::input::Gamepad*> pads;
    engine::SceneObject* menuObject = nullptr;
    engine::SceneObject* main = nullptr;
    engine::SceneObject* help = nullptr;
    engine::Dropdown* p1 = nullptr;
    engine::Dropdown* p2 = nullptr;
    Menu* menu = nullptr;
};

TEST_F(MenuTest, DropdownsListNoneThenEveryPadByName) {
    addPads(2);
    makeMenu();
    const std::vector<std::string> expected{"None", "Pad 1", "Pad 2"};
    EXPECT_EQ(p1->options(), expected);
    EXPECT_EQ(p2->options(), expected);
}

// One start of the menu: what the preferences hold beforehand, then what the dropdowns show, which
// pads the players get and what is stored afterwards. An empty optional leaves the key unwritten,
// which is not the same as a stored 0.
struct RestoreCase {
    const char* what;
    int pads;
    std::optional<int> storedP1, storedP2;
    int shownP1, shownP2;
    int deviceP1, deviceP2;  // index of the pad, -1: none
    // Can differ from the shown values: a stored 2 with one pad connected shows 0 but stays 2.
    int storedAfterP1, storedAfterP2;
};

class MenuRestore : public MenuTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(MenuRestore, StoredChoicesAreRestoredByPositionAmongConnectedPads) {
    const RestoreCase& c = GetParam();
    // Pads and stored values must both be there before makeMenu, which runs the frame that
    // restores them.
    addPads(c.pads);
    if (c.storedP1) prefs().setInt("GamePadP1", *c.storedP1);
    if (c.storedP2) prefs().setInt("GamePadP2", *c.storedP2);
    makeMenu();
    EXPECT_EQ(p1->value(), c.shownP1);
    EXPECT_EQ(p2->value(), c.shownP2);
    EXPECT_EQ(UserInput::DevicePlayer1.get(), c.deviceP1 < 0 ? nullptr : pad(c.deviceP1));
    EXPECT_EQ(UserInput::DevicePlayer2.get(), c.deviceP2 < 0 ? nullptr : pad(c.deviceP2));
    EXPECT_EQ(Menu::LastSelectedGamepadP1(), c.storedAfterP1);
    EXPECT_EQ(Menu::LastSelectedGamepadP2(), c.storedAfterP2);
}

// A choice that no connected pad can meet is shown as None and left in the preferences, as with 2
// and -4. A choice lost to the other player is overwritten: with 1 and 1 stored, player 1 ends on
// 0 with no device, while player 2 keeps 1 and gets pad 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuRestore,
    ::testing::Values(RestoreCase{"nothing stored", 2, {}, {}, 0, 0, -1, -1, 0, 0},
                      RestoreCase{"each player its pad", 2, 2, 1, 2, 1, 1, 0, 2, 1},
                      RestoreCase{"a stored 2 with one pad shows None", 1, 2, {}, 0, 0, -1, -1, 2, 0},
                      RestoreCase{"both stored on one pad: the second player keeps it", 2, 1, 1, 0, 1, -1, 0, 0, 1},
                      RestoreCase{"a negative stored value shows None", 1, -4, {}, 0, 0, -1, -1, -4, 0}),
    [](const ::testing::TestParamInfo<RestoreCase>& p) { return "case" + std::to_string(p.index); });

TEST_F(MenuTest, ChoicesHandOverPadsAndAreStoredAtOnce) {
    // The steps build on one another within the same menu, so their order matters: the third one
    // needs player 1 to hold pad 1 already.
    struct Step {
        int player;  // 1 or 2
        int choice;
        int shownP1, shownP2;
        int deviceP1, deviceP2;  // -1: none
    } steps[] = {
        {1, 1, 1, 0, 0, -1},
        {2, 2, 1, 2, 0, 1},
        {2, 1, 0, 1, -1, 0},  // player 2 takes pad 1 from player 1
        {1, 1, 1, 0, 0, -1},  // and player 1 takes it back
        {1, 0, 0, 0, -1, -1},
    };
    addPads(2);
    makeMenu();
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "player " << s.player << " chooses " << s.choice);
        (s.player == 1 ? p1 : p2)->choose(s.choice);
        EXPECT_EQ(p1->value(), s.shownP1);
        EXPECT_EQ(p2->value(), s.shownP2);
        EXPECT_EQ(UserInput::DevicePlayer1.get(), s.deviceP1 < 0 ? nullptr : pad(s.deviceP1));
        EXPECT_EQ(UserInput::DevicePlayer2.get(), s.deviceP2 < 0 ? nullptr : pad(s.deviceP2));
        // After a choice the stored value equals the shown one for both players, including the one
        // who lost a pad.
        EXPECT_EQ(Menu::LastSelectedGamepadP1(), s.shownP1);
        EXPECT_EQ(Menu::LastSelectedGamepadP2(), s.shownP2);
        // A new Preferences object reads the folder afresh, so a value held in memory alone would
        // not pass. The default of -1 tells a missing key from a stored 0.
        EXPECT_EQ(engine::Preferences(prefsFolder).getInt("GamePadP1", -1), s.shownP1) << "written to the file";
    }
}

TEST_F(MenuTest, AChoiceOfAPadThatLeftFallsBackToNone) {
    addPads(2);
    makeMenu();
    // pad(1) is the second pad, which the dropdown numbers 2. Choosing it after it has left gives
    // None and stores 0, unlike a restored choice, which stays stored.
    input.disconnect(*pad(1));
    p1->choose(2);
    EXPECT_EQ(p1->value(), 0);
    EXPECT_EQ(UserInput::DevicePlayer1.get(), nullptr);
    EXPECT_EQ(Menu::LastSelectedGamepadP1(), 0);
}

TEST_F(MenuTest, SceneButtonsLoadTheirSceneByName) {
    // Staged by hand without dropdowns or panels, which shows that the scene buttons work when
    // those references are empty.
    menuObject = staged("Menu");
    auto* first = runtime.scene().createObject("Drive")->addComponent<engine::Button>();
    auto* second = runtime.scene().createObject("Crash")->addComponent<engine::Button>();
    menu = menuObject->addComponent<Menu>();
    menu->ButtonScenes.push_back({engine::Handle<engine::Button>(first), {"", "proving_ground"}});
    menu->ButtonScenes.push_back({engine::Handle<engine::Button>(second), {"", "crash_test"}});
    menuObject->setActive(true);
    runtime.frame(0.02f);
    // The second entry is clicked, so a menu that loaded its first scene whatever the button would
    // fail.
    second->click();
    runtime.frame(0.02f);
    EXPECT_EQ(runtime.activeSceneName(), "crash_test");
}

TEST_F(MenuTest, F1TogglesHelpAndEscapeTogglesTheHideableMainPanel) {
    // Starts with help shown and the main panel hidden. F1 hides and shows help, Escape shows and
    // hides the main panel, and the last F1 hides help; neither key touches the other's panel.
    struct Step {
        const char* key;
        bool help, main;  // shown after the press
    } steps[] = {{"f1", false, false}, {"f1", true, false}, {"escape", true, true}, {"escape", true, false}, {"f1", false, false}};
    makeMenu(true);
    EXPECT_FALSE(main->activeSelf()) << "a hideable main panel starts hidden";
    EXPECT_TRUE(help->activeSelf());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        press(s.key);
        EXPECT_EQ(help->activeSelf(), s.help);
        EXPECT_EQ(main->activeSelf(), s.main);
    }
}

TEST_F(MenuTest, EscapeLeavesAFixedMainPanelAlone) {
    makeMenu(false);
    press("escape");
    press("escape");
    EXPECT_TRUE(main->activeSelf());
}

TEST_F(MenuTest, WithASingleSceneInTheBuildEscapeOnlyHides) {
    const std::filesystem::path root = prefsFolder / "assets";
    std::filesystem::create_directories(root / "scenes");
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before the new root is put to use.
    std::ofstream(root / "scenes" / "build.json") << R"({"scenes": ["menulevel"]})";
    // The resource root is shared by the whole process, so the old one is kept and put back before
    // the result is checked.
    const std::filesystem::path previous = engine::resources().root();
    engine::resources().setRoot(root);
    makeMenu(true);
    // The hideable panel starts hidden, and with one scene in the build three presses of Escape
    // leave it hidden instead of showing it at the first.
    std::vector<bool> shown;
    for (int i = 0; i < 3; ++i) {
        press("escape");
        shown.push_back(main->activeSelf());
    }
    engine::resources().setRoot(previous);
    EXPECT_EQ(shown, (std::vector<bool>{false, false, false}));
}

TEST_F(MenuTest, OnAPhoneTheHelpPanelIsHidden) {
    // Set before makeMenu, because the menu decides at its start whether help is shown.
    engine::platform::setForceMobile(true);
    makeMenu();
    EXPECT_FALSE(help->activeSelf());
}

}  // namespace
