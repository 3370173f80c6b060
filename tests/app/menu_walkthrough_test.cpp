// Key scripts parse strictly; and the walk a new player takes, run headless:
// from the menu into a drive, 100 m down the road, pause, help, next car, back
// to the menu and into car smashing, with keys and clicks only.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

#include "app/command_line.h"
#include "app/headless_runner.h"
#include "app/key_script.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/platform/preferences.h"
#include "game/game_controller.h"
#include "game/help_overlay.h"
#include "game/pause_menu.h"
#include "vehicle/car_controller.h"

using nlohmann::json;

namespace {

// Two tests check the key script parser by itself; the third writes a script to disk and lets
// runHeadless play it against the real menu and game scenes. An observer copies the state of
// interest into a list of samples after the steps of the run, and the checks are made afterwards
// by looking up samples by time. The times in the script and in the checks belong together, so
// moving an event means moving the checks around it. Equal times are allowed in a script and keep
// the order in which they were written.
TEST(KeyScript, ParsesPressesReleasesAndClicksInTimeOrder) {
    std::string error;
    const auto script = app::parseKeyScript(json::parse(R"({"keys": [
        {"at": 0.5, "press": "<Keyboard>/w"}, {"at": 0.5, "click": [10, 20]}, {"at": 2, "release": "<Keyboard>/w"}]})"),
                                            "k.json", error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->events.size(), 3u);
    EXPECT_EQ(script->events[0].kind, app::KeyEvent::Kind::Press);
    EXPECT_EQ(script->events[0].control, "<Keyboard>/w");
    EXPECT_EQ(script->events[1].kind, app::KeyEvent::Kind::Click);
    EXPECT_EQ(script->events[1].position, glm::vec2(10, 20));
    EXPECT_EQ(script->events[2].kind, app::KeyEvent::Kind::Release);
    EXPECT_DOUBLE_EQ(script->events[2].at, 2.0);
}

TEST(KeyScript, RefusesMalformedScriptsNamingThePlace) {
    struct Case {
        const char* doc;
        const char* expected;
    } cases[] = {
        {R"({"events": []})", "k.json: /: expected"},
        {R"({"keys": [{"press": "<Keyboard>/w"}]})", "/keys/0/at"},
        {R"({"keys": [{"at": 2, "press": "<Keyboard>/w"}, {"at": 1, "release": "<Keyboard>/w"}]})", "/keys/1/at: events must be in time order"},
        {R"({"keys": [{"at": 1, "press": 3}]})", "/keys/0/press"},
        {R"({"keys": [{"at": 1, "click": [1]}]})", "/keys/0/click"},
        {R"({"keys": [{"at": 1}]})", "/keys/0: expected exactly one"},
        {R"({"keys": [{"at": 1, "press": "<Keyboard>/w", "release": "<Keyboard>/w"}]})", "/keys/0: expected exactly one"},
        {R"({"keys": [{"at": 1, "tap": "<Keyboard>/w"}]})", "/keys/0/tap: unknown key"},
        {R"({"keys": [{"at": -1, "press": "<Keyboard>/w"}]})", "/keys/0/at: time must be"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(app::parseKeyScript(json::parse(c.doc), "k.json", error)) << c.doc;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.doc << " -> " << error;
    }
}

// Where the menus' buttons are on a 1280 x 720 screen (see scripts/generate_menus).
constexpr const char* kWalk = R"({"keys": [
 {"at": 1.0, "click": [228, 220]},
 {"at": 2.0, "press": "<Keyboard>/w"},
 {"at": 11.0, "release": "<Keyboard>/w"},
 {"at": 11.5, "press": "<Keyboard>/escape"}, {"at": 11.6, "release": "<Keyboard>/escape"},
 {"at": 13.0, "press": "<Keyboard>/escape"}, {"at": 13.1, "release": "<Keyboard>/escape"},
 {"at": 14.0, "press": "<Keyboard>/f1"}, {"at": 14.1, "release": "<Keyboard>/f1"},
 {"at": 15.0, "press": "<Keyboard>/f1"}, {"at": 15.1, "release": "<Keyboard>/f1"},
 {"at": 15.5, "press": "<Keyboard>/n"}, {"at": 15.6, "release": "<Keyboard>/n"},
 {"at": 17.0, "press": "<Keyboard>/escape"}, {"at": 17.1, "release": "<Keyboard>/escape"},
 {"at": 17.5, "click": [640, 424]},
 {"at": 19.0, "click": [228, 282]}
]})";

TEST(MenuWalkthrough, KeysAndClicksTakeAPlayerFromTheMenuThroughADriveAndBack) {
    const auto dir = std::filesystem::temp_directory_path() / ("menu_walk_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The preferences are redirected before the first-drive mark is reset, so that the reset and
    // the run work on the scratch folder and leave the user's own settings alone.
    engine::setPreferencesFolder(dir);
    // The check at 1.5 s expects the help of a first drive, so a mark left by an earlier test in
    // the same process must not count.
    game::HelpOverlay::ResetFirstDrive();
    std::ofstream(dir / "keys.json") << kWalk;
    app::Options o;
    o.headless = true;
    o.scene = "menulevel";
    o.keys = (dir / "keys.json").string();
    o.seconds = 21.0;
    o.secondsGiven = true;
    o.frameDt = 0.02f;

    struct Seen {
        // Samples are stamped with the real-time clock because the script's times go on through a
        // pause, while scaled game time would stand still and shift the later checks.
        double at;
        std::string scene;
        bool paused = false, help = false;
        std::string car, carObject;
        float distance = 0;
    };
    std::vector<Seen> seen;
    glm::vec3 start{0.0f};
    std::string lastScene;
    const app::StepObserver observe = [&](engine::Runtime& runtime) {
        Seen s{engine::Time::realtimeSinceStartup(), runtime.activeSceneName()};
        // NaN marks the start as not yet known. The scene can change before a player car exists,
        // so the start is taken from the first sample that has one, further down. lastScene begins
        // empty, which makes the first sample count as a change too.
        if (s.scene != lastScene) start = glm::vec3(NAN);
        lastScene = s.scene;
        if (auto pauses = runtime.scene().findComponents<game::PauseMenu>(); !pauses.empty()) s.paused = pauses.front()->IsPaused();
        if (auto helps = runtime.scene().findComponents<game::HelpOverlay>(); !helps.empty()) s.help = helps.front()->Shown();
        // A scene may have no controller, or one without a car yet. The sample then keeps its
        // empty names and a distance of 0.
        if (game::GameController* gc = game::GameController::Instance(); gc && gc->PlayerCar1) {
            s.car = gc->PlayerCar1->VehicleName;
            s.carObject = gc->PlayerCar1->object().name();
            const glm::vec3 p = gc->PlayerCar1->transform().position();
            if (std::isnan(start.x)) start = p;
            // This is the straight line from the start and not the length of the path, so a car
            // going in circles would not reach the 100 m asked for below.
            s.distance = glm::length(p - start);
        }
        seen.push_back(s);
    };
    std::string error;
    ASSERT_EQ(app::runHeadless(o, nullptr, &error, observe), 0) << error;
    // The folder can go now, as the run has read its script and the checks below use nothing but
    // the samples in memory. An ASSERT that fails above returns first and leaves the folder
    // behind.
    std::filesystem::remove_all(dir);

    // The lookup returns the first sample at or after t. Inside a pause there are no samples, so a
    // time there would give the state after the pause; that is why pauses are checked by counting
    // steps. Past the end it returns the last sample, which needs the list not to be empty.
    auto at = [&](double t) -> const Seen& {
        for (const Seen& s : seen)
            if (s.at >= t) return s;
        return seen.back();
    };
    EXPECT_EQ(at(0.5).scene, "menulevel");
    EXPECT_EQ(at(1.5).scene, "mp1") << "the free-drive button";
    EXPECT_TRUE(at(1.5).help) << "shown for the first seconds of the first drive";
    EXPECT_FALSE(at(10.0).help);
    // W is held from 2.0 s to 11.0 s, so the sample at 11.4 s lies after the release but before
    // Escape at 11.5 s stops the samples.
    EXPECT_GT(at(11.4).distance, 100.0f) << "W drives";
    // The observer runs after each fixed step: a paused game takes none.
    auto stepsBetween = [&](double from, double to) {
        // Both bounds are excluded, so a step that falls exactly on a key event's time is not
        // counted on either side.
        return std::count_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.at > from && s.at < to; });
    };
    // Counting begins 0.1 s after Escape goes down at 11.5 s, which leaves the frame that handles
    // the key room to finish its step.
    EXPECT_EQ(stepsBetween(11.6, 13.0), 0) << "Escape stops the game's time";
    EXPECT_GT(stepsBetween(13.1, 13.5), 0) << "and Escape again lets it run";
    EXPECT_FALSE(at(13.5).paused);
    EXPECT_TRUE(at(14.5).help) << "F1";
    EXPECT_FALSE(at(15.3).help) << "F1 again";
    EXPECT_EQ(at(15.3).car, "sportscar");
    EXPECT_EQ(at(15.3).carObject, "PlayerCar");
    // Every car of the map is in the cycle, the AI's too: the next after the
    // player's own is the ring road's race car, still driven by its AI.
    EXPECT_EQ(at(16.0).carObject, "RingRacer") << "N takes the next car of the map";
    EXPECT_EQ(stepsBetween(17.1, 17.5), 0) << "paused again before going back to the menu";
    EXPECT_EQ(at(18.0).scene, "menulevel") << "the pause menu's back-to-menu button";
    EXPECT_EQ(at(20.0).scene, "MobileScene") << "the car-smashing button";
    EXPECT_EQ(at(20.0).carObject, "PlayerCar");
    // Leaving through the pause menu must undo the stopped clock; a time scale still at 0 would
    // freeze the next scene.
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

}  // namespace
