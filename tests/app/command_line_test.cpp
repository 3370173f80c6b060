// The command line's refusals word for word (scripts and people read them), and the help that
// names every option the parser takes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/drive_script.h"
#include "app/start_scene.h"
#include "engine/core/resources.h"
#include "game/menu_manager.h"

namespace app {
namespace {

// The arguments without the program's name, and the whole error text expected for them.
struct Refusal {
    std::vector<std::string> args;
    std::string error;
};

// The cases cover two kinds of refusal. A value can be unreadable by itself: "0x10" is refused as
// a number of seconds, and an empty value counts as a missing one. Or it can be readable but wrong
// for the kind of run, as with 0 cars in a headless run or 65 in a race. A word such as "figures"
// is a command only in first place; after other arguments it is an unknown option.
TEST(CommandLine, RefusesBadArgumentsWithMessagesThatNameTheFix) {
    // Taken from the constant, so that a new maximum changes the expected texts along with the
    // messages.
    const std::string maxCars = std::to_string(kMaxHeadlessCars);
    const std::vector<Refusal> cases = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--scene", "a", "figures"}, "unknown option \"figures\""},
        {{"--scene"}, "--scene needs a value"},
        {{"--keys"}, "--keys needs a value"},
        {{"--car", ""}, "--car needs a value"},
        {{"--drive", ""}, "--drive needs a value"},
        {{"--telemetry", ""}, "--telemetry needs a value"},
        {{"--audio-wav", ""}, "--audio-wav needs a value"},
        {{"--screenshot", ""}, "--screenshot needs a file name"},
        {{"--seconds", "-1"}, "--seconds needs a number of seconds from 0 to 86400, got \"-1\""},
        {{"--seconds", "0x10"}, "--seconds needs a number of seconds from 0 to 86400, got \"0x10\""},
        {{"--seed", "1.5"}, "--seed needs a whole number from 0 to 4294967295, got \"1.5\""},
        {{"--frame-dt", "2"}, "--frame-dt needs a frame time in seconds from 0.0001 to 1, got \"2\""},
        {{"--screenshot", "a.png", "--screenshot-every", "0"},
         "--screenshot-every needs a whole number of frames above 0, got \"0\""},
        {{"--window-size", "8x8"}, "--window-size needs WIDTHxHEIGHT in pixels (16 to 8192 each), got \"8x8\""},
        {{"race", "--laps", "0"}, "--laps needs a number of laps from 1 to 64, got \"0\""},
        {{"--headless", "--cars", "x"},
         "--cars needs a number of cars from 0 to 64 (races) or 1 to " + maxCars + " (headless runs), got \"x\""},
        {{"--laps", "2"}, "--laps and --reference belong to the race tool (sandbox race ...)"},
        {{"--reference"}, "--laps and --reference belong to the race tool (sandbox race ...)"},
        {{"race", "--cars", "65"}, "--cars needs a number of cars from 0 to 64 for a race, got 65"},
        {{"--cars", "2"}, "--cars belongs to headless runs (1 to " + maxCars + " cars) and the race tool (sandbox race ...)"},
        {{"--headless", "--cars", "0"},
         "--cars belongs to headless runs (1 to " + maxCars + " cars) and the race tool (sandbox race ...)"},
        {{"--headless", "--screenshot", "a.png"}, "--screenshot draws in a window; it cannot be combined with --headless"},
        {{"--screenshot-every", "3"}, "--screenshot-every needs --screenshot FILE"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        // Compares the complete text, so any change of wording has to be made here too.
        EXPECT_EQ(parseCommandLine(c.args).error, c.error) << line;
    }
}

TEST(CommandLine, QualityTakesALevelByNumberOrByNameInAnyCase) {
    // An empty optional is not equal to 0, so this also checks that a level was set.
    EXPECT_EQ(parseCommandLine({"--quality", "0"}).options.qualityLevel, 0);
    const auto byName = parseCommandLine({"--quality", "HIGH"});
    ASSERT_TRUE(byName.error.empty()) << byName.error;
    // Which number HIGH stands for is left open; only that it was recognised matters.
    ASSERT_TRUE(byName.options.qualityLevel.has_value());
    const auto refused = parseCommandLine({"--quality", "ultra-mega"}).error;
    // rfind from position 0 tests for a prefix. The highest level is left out of the comparison,
    // so the number of levels can change without breaking the test.
    EXPECT_EQ(refused.rfind("--quality needs a level number from 0 to ", 0), 0u) << refused;
    EXPECT_NE(refused.find("got \"ultra-mega\""), std::string::npos) << refused;
}

TEST(CommandLine, HelpIsAskedForAndNamesEveryOption) {
    EXPECT_TRUE(parseCommandLine({"--help"}).options.help);
    EXPECT_TRUE(parseCommandLine({"-h"}).options.help);
    const std::string help = usage();
    // Kept by hand: an option added to the parser is checked only once it is listed here.
    const std::vector<std::string> options = {
        "--headless", "--scene",  "--seconds", "--seed",       "--frame-dt", "--screenshot", "--screenshot-every",
        "--window-size", "--quality", "--split", "--inspect",  "--car",      "--cars",       "--drive",
        "--keys",     "--telemetry", "--audio-wav", "--laps",   "--reference", "figures",    "prepare-terrain",
        "race",       "--help"};
    // The spaces around the name make it match whole. Without the last one, the line for
    // --screenshot-every would pass for --screenshot, and --cars for --car.
    for (const auto& o : options) EXPECT_NE(help.find("  " + o + " "), std::string::npos) << o << " has no help line";
}

TEST(StartScene, AWindowStartsAtTheMenuAHeadlessRunInTheFirstDrivingScene) {
    const auto& build = engine::resources().buildScenes();
    // Stops the test here if the list is too short, since build[1] is read below.
    ASSERT_GE(build.size(), 2u);
    ASSERT_EQ(build.front(), game::MenuManager::MenuScene) << "the build list starts with the menu";
    std::string error;
    EXPECT_EQ(startScene(Options{}, RunKind::Window, error), build.front());
    // The entry right after the menu.
    EXPECT_EQ(startScene(Options{}, RunKind::Headless, error), build[1]);
    Options chosen;
    chosen.scene = "crash_test";
    // A scene that was asked for wins over the default of either kind of run.
    for (RunKind kind : {RunKind::Window, RunKind::Headless}) EXPECT_EQ(startScene(chosen, kind, error), "crash_test");
    EXPECT_TRUE(error.empty()) << error;
}

}  // namespace
}  // namespace app
