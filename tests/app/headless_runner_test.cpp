// The headless runner's command line, exit statuses and determinism.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/command_line.h"
#include "app/headless_runner.h"
#include "app/window_runner.h"
#include "engine/core/runtime.h"
#include "vehicle/car_controller.h"
#include "engine/core/log.h"

using namespace app;

// Argument lists go through parseCommandLine, which returns options together with an error that is
// empty on success; the runner tests fill Options by hand instead and pass them to runHeadless.
// From there results come back by three ways: the status, a RunSummary with counts and a state
// hash, and an observer that is handed the live Runtime. The expected counts rest on a fixed step
// of 0.02 s, so they change if that step does. Scene and script files are written to the temporary
// folder before the run that reads them and removed after it.
TEST(CommandLine, ParsesEveryOptionAndRefusesBadValues) {
    const auto ok = parseCommandLine({"--headless", "--scene", "proving_ground", "--seconds", "2.5", "--seed", "7",
                                      "--frame-dt", "0.01"});
    ASSERT_TRUE(ok.error.empty()) << ok.error;
    EXPECT_TRUE(ok.options.headless);
    EXPECT_EQ(ok.options.scene, "proving_ground");
    EXPECT_DOUBLE_EQ(ok.options.seconds, 2.5);
    EXPECT_EQ(ok.options.seed, 7u);
    EXPECT_FLOAT_EQ(*ok.options.frameDt, 0.01f);
    // The rows fail for different reasons: a missing value, a sign, trailing letters, a range or a
    // notation. For example 1e400 overflows a double, 0.00009 is just under the smallest frame
    // step of 0.0001, and 0x1p-4 equals 0.0625, which is within range and so must be refused for
    // being hexadecimal.
    const std::vector<std::vector<std::string>> bad = {
        {"--seconds"}, {"--seconds", "-1"}, {"--seconds", "fast"}, {"--seed", "-3"}, {"--seed", "1x"},
        {"--frame-dt", "0"}, {"--frame-dt", "nan"}, {"--fly"},
        // Past the documented limits, or not plain decimal numbers.
        {"--seconds", "1e12"}, {"--seconds", "86400.5"}, {"--seconds", "0x10"}, {"--seconds", " 5"},
        {"--seconds", "inf"}, {"--seconds", "1e400"}, {"--frame-dt", "1e-300"}, {"--frame-dt", "0.00009"},
        {"--frame-dt", "1.5"}, {"--frame-dt", "0x1p-4"}};
    for (const auto& args : bad) {
        const std::string error = parseCommandLine(args).error;
        EXPECT_FALSE(error.empty()) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_NE(error.find(args[0]), std::string::npos) << "the message names the option: " << error;
    }
    // Both values sit exactly on a limit, so the ranges include their ends; 86400.5 above is the
    // nearest refused neighbour.
    const auto limits = parseCommandLine({"--seconds", "86400", "--frame-dt", "0.0001"});
    ASSERT_TRUE(limits.error.empty()) << limits.error;
    EXPECT_DOUBLE_EQ(limits.options.seconds, kMaxSeconds);
    EXPECT_FLOAT_EQ(*limits.options.frameDt, 0.0001f);
    EXPECT_DOUBLE_EQ(parseCommandLine({"--seconds", "0"}).options.seconds, 0.0);
}

TEST(HeadlessRunner, RunsTheDefaultSceneAndRefusesUnknownOrMalformedScenes) {
    engine::LogCapture log;
    Options o;
    o.headless = true;
    o.seconds = 1.0;
    o.inspect = true;
    RunSummary s;
    ASSERT_EQ(runHeadless(o, &s), 0);
    EXPECT_NE(s.inspection.find("\"GameController\""), std::string::npos);
    // No frame step is given, and one second then makes 50 frames with one fixed step in each, 1.0
    // / 0.02 = 50.
    EXPECT_EQ(s.frames, 50u);
    EXPECT_EQ(s.fixedSteps, 50u);
    EXPECT_GT(s.liveObjects, 0u);

    o.scene = "no_such_scene";
    std::string error;
    EXPECT_EQ(runHeadless(o, nullptr, &error), 2);
    EXPECT_NE(error.find("unknown scene \"no_such_scene\""), std::string::npos) << error;

    const auto file = std::filesystem::temp_directory_path() / "headless_malformed.json";
    std::ofstream(file) << "{\"objects\": [ {\"name\": ";
    o.scene = file.string();
    EXPECT_EQ(runHeadless(o, nullptr, &error), 2);
    EXPECT_NE(error.find(file.string() + ":1:"), std::string::npos) << error;
    std::filesystem::remove(file);
}

TEST(HeadlessRunner, SameSeedSameState) {
    Options o;
    o.headless = true;
    o.seconds = 0.5;
    o.seed = 3;
    // A frame step that differs from the fixed step makes the two counts part: 0.5 s gives 0.5 *
    // 60 = 30 frames but 0.5 / 0.02 = 25 fixed steps. Some frames therefore run no fixed step, and
    // the hash must still repeat.
    o.frameDt = 1.0f / 60.0f;
    RunSummary a, b;
    ASSERT_EQ(runHeadless(o, &a), 0);
    ASSERT_EQ(runHeadless(o, &b), 0);
    // The hashes are compared with each other and not with a stored number, so a deliberate change
    // to the simulation does not break this test.
    EXPECT_EQ(a.stateHash, b.stateHash);
    EXPECT_EQ(a.frames, 30u);
    EXPECT_EQ(a.fixedSteps, 25u);
}

TEST(CommandLine, CarsBelongToHeadlessRunsAndRaces) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int cars;
    };
    // A race takes 0 to 64 cars and a headless run 1 to 1000, so the rows stand on these ends and
    // one past them. The cars field of a refused row is a filler that is not compared.
    const Case cases[] = {
        {{"--headless", "--cars", "100"}, true, 100},
        {{"--headless", "--cars", "1000"}, true, 1000},
        {{"race", "--cars", "64"}, true, 64},
        {{"race", "--cars", "0"}, true, 0},
        {{"race", "--cars", "65"}, false, 0},
        {{"--headless", "--cars", "0"}, false, 0},
        {{"--headless", "--cars", "1001"}, false, 0},
        {{"--cars", "10"}, false, 0},  // a window run has its players' cars
        {{"figures", "--cars", "10"}, false, 0},
        {{"--headless", "--laps", "2"}, false, 0},
    };
    for (const Case& c : cases) {
        const auto r = parseCommandLine(c.args);
        EXPECT_EQ(r.error.empty(), c.ok) << c.args[0] << " " << c.args[2] << ": " << r.error;
        if (c.ok) EXPECT_EQ(r.options.cars, c.cars);
    }
}

TEST(HeadlessRunner, DriveScriptDrivesAnyOfTheCars) {
    engine::LogCapture log;
    const auto script = std::filesystem::temp_directory_path() / "headless_many_cars.json";
    std::ofstream(script) << R"({"events": [{"at": 0, "car": 6, "Acceleration": 1}]})";
    Options o;
    o.headless = true;
    o.scene = "proving_ground";
    o.car = "hatchback";
    o.cars = 10;
    // The options bypass the command line here, so the flag that says a car count was asked for
    // has to be set along with the count.
    o.carsGiven = true;
    o.drive = script.string();
    o.seconds = 3.0;
    std::vector<glm::vec3> start, end;
    // Positions are copied out as values, because the car pointers belong to a scene that does not
    // outlive the run.
    const auto positions = [](engine::Runtime& rt) {
        std::vector<glm::vec3> out;
        for (auto* car : rt.scene().findComponents<vehicle::CarController>()) out.push_back(car->transform().position());
        return out;
    };
    ASSERT_EQ(runHeadless(o, nullptr, nullptr, [&](engine::Runtime& rt) {
                  // The first call fixes the starting positions and later calls overwrite the end,
                  // so after the run the two lists hold the first and last observed step. Index i
                  // means the same car in both as long as the order of findComponents stays the
                  // same.
                  if (start.empty()) start = positions(rt);
                  end = positions(rt);
              }),
              0);
    std::filesystem::remove(script);
    ASSERT_EQ(start.size(), 10u);
    // A car that fell through the ground would also have moved, so height is checked before
    // distance. The inner loop runs over j < i and so visits each pair once: 10 cars give 45
    // pairs.
    for (std::size_t i = 0; i < start.size(); ++i) {
        EXPECT_GT(end[i].y, -1.0f) << "car " << i << " stands on the ground";
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GT(glm::distance(start[i], start[j]), 3.0f) << "cars " << i << " and " << j << " start apart";
        const float moved = glm::distance(start[i], end[i]);
        // Car numbers in a script count from 0, so "car": 6 is the seventh in the list. The idle
        // cars are allowed up to 1 m for settling on their suspension.
        if (i == 6) EXPECT_GT(moved, 5.0f) << "the scripted car drives";
        else EXPECT_LT(moved, 1.0f) << "car " << i << " has no events and stays";
    }
}

TEST(CommandLine, SplitAndToolsAreRecognised) {
    EXPECT_TRUE(parseCommandLine({"--split"}).options.split);
    EXPECT_TRUE(parseCommandLine({"figures", "--car", "hatchback"}).options.figures);
    EXPECT_TRUE(parseCommandLine({"prepare-terrain", "--scene", "x.json"}).options.prepareTerrain);
    EXPECT_FALSE(parseCommandLine({"--car", ""}).error.empty());
    // With an option in front, the word figures is not taken as the tool name, so the flag must
    // stay false.
    EXPECT_FALSE(parseCommandLine({"--scene", "a", "figures"}).options.figures);  // tools come first
}

TEST(CommandLine, NumberedScreenshotsNeedAFileAndAFrameCount) {
    const auto ok = parseCommandLine({"--screenshot", "out/shot.png", "--screenshot-every", "30"});
    ASSERT_TRUE(ok.error.empty()) << ok.error;
    EXPECT_EQ(ok.options.screenshotEvery, 30u);
    const std::vector<std::vector<std::string>> bad = {{"--screenshot-every", "30"},
                                                       {"--screenshot", "a.png", "--screenshot-every", "0"},
                                                       {"--screenshot", "a.png", "--screenshot-every", "-2"},
                                                       {"--screenshot", "a.png", "--screenshot-every"}};
    for (const auto& args : bad) EXPECT_FALSE(parseCommandLine(args).error.empty()) << args.back();
    // The frame number goes before the extension, padded to six digits so that names sort in frame
    // order. A longer number is kept whole: 1234567 has seven digits and is not cut.
    EXPECT_EQ(numberedScreenshot("out/shot.png", 60), "out/shot-000060.png");
    EXPECT_EQ(numberedScreenshot("shot.png", 1234567), "shot-1234567.png");
}
