// The race tool's command line, its finishing order, its refusals and a racer that gives up.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "app/headless_runner.h"
#include "app/race.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

using namespace app;

// The race is tested in layers: the command line, then sorting and the printed table on results
// made up by hand, then refusals, and last a complete race on an altered scene. A race fills a
// RaceResult whose order list holds the racers from first to last, and formatRace turns that into
// text. The last test boxes in one grid slot by adding colliders to a copy of the scene, so the
// shipped scene stays as it is, and reads from the result how the race dealt with the stuck car.
TEST(RaceTool, CommandLine) {
    const auto ok = parseCommandLine({"race", "--scene", "circuit_short", "--cars", "4", "--laps", "2", "--seed", "3",
                                      "--reference", "--telemetry", "race.jsonl"});
    ASSERT_TRUE(ok.error.empty()) << ok.error;
    EXPECT_TRUE(ok.options.race);
    EXPECT_EQ(ok.options.cars, 4);
    EXPECT_EQ(ok.options.laps, 2);
    EXPECT_TRUE(ok.options.reference);
    EXPECT_EQ(ok.options.telemetry, "race.jsonl");
    const auto defaults = parseCommandLine({"race"}).options;
    EXPECT_EQ(defaults.cars, 10);
    EXPECT_EQ(defaults.laps, 3);
    const std::vector<std::vector<std::string>> bad = {{"race", "--cars", "-1"}, {"race", "--cars", "65"},
                                                       {"race", "--laps", "0"},  {"race", "--laps", "two"},
                                                       {"--cars", "3"},          {"--headless", "--reference"}};
    for (const auto& args : bad) EXPECT_FALSE(parseCommandLine(args).error.empty()) << args[0] << " " << args[1];
}

TEST(RaceTool, FinishingOrder) {
    auto racer = [](const char* name, bool finished, double finish, std::vector<double> laps, double last) {
        RacerResult r;
        r.name = name;
        r.finished = finished;
        r.finishTime = finish;
        r.laps = std::move(laps);
        r.lastCrossing = last;
        return r;
    };
    // The input order is mixed so that sorting has work to do. Finishers come first by finish
    // time, 185 before 190. The rest follow by laps done, and equal laps are settled by the
    // earlier last crossing, 130 before 140.
    std::vector<RacerResult> racers = {
        racer("two laps, late", false, 0, {60, 61}, 140),  racer("second", true, 190, {60, 60, 60}, 190),
        racer("no lap", false, 0, {}, 0),                  racer("winner", true, 185, {60, 59, 58}, 185),
        racer("two laps, early", false, 0, {60, 59}, 130),
    };
    sortRacers(racers);
    const char* expected[] = {"winner", "second", "two laps, early", "two laps, late", "no lap"};
    for (std::size_t i = 0; i < racers.size(); ++i) EXPECT_EQ(racers[i].name, expected[i]) << i;
    RaceResult race;
    race.order = racers;
    race.laps = 3;
    // The speed in the table counts the time of all cars: 5 racers * 200 s simulated / 4 s of CPU
    // = 250.
    race.simulated = 200;
    race.cpuSeconds = 4;
    const std::string table = formatRace(race);
    EXPECT_NE(table.find("gave up"), std::string::npos);
    // The best lap is the smallest of the winner's 60, 59 and 58.
    EXPECT_NE(table.find("58.00"), std::string::npos) << "the winner's best lap";
    EXPECT_NE(table.find("250.0 car-simulated s per CPU s"), std::string::npos) << table;
}

TEST(RaceTool, RefusesAScenesWithoutARacingRoute) {
    engine::LogCapture log;
    Options o;
    o.race = true;
    o.scene = "crash_test";
    EXPECT_EQ(runRace(o), 2);
    o.scene = "no_such_scene";
    EXPECT_EQ(runRace(o), 2);
}

// The short circuit with walls just ahead of and behind the second grid slot:
// the racer there cannot get out, is reset twice where it stands and then its
// driver gives up. The race counts it as given up and ends when the other car
// finishes, instead of running on to the time limit of a lap.
TEST(RaceTool, ARacerWhoseDriverGivesUpIsOutOfTheRace) {
    namespace fs = std::filesystem;
    app::Options o;
    o.race = true;
    o.cars = 2;
    o.laps = 1;
    {
        engine::LogCapture quiet(true);
        // Registration is done ahead inside its own capture, which keeps its log lines out of the
        // one that is searched after the race.
        registerAllTypes();
    }
    std::ifstream in(engine::resources().scenePath("circuit_short"));
    ASSERT_TRUE(in) << "no circuit_short scene";
    nlohmann::json scene = nlohmann::json::parse(in);
    int slot = 0;
    // The walls are gathered in a separate array because appending to scene["objects"] inside the
    // loop over it could move its storage and invalidate the iteration.
    nlohmann::json walls = nlohmann::json::array();
    for (const auto& obj : scene["objects"]) {
        // The order of the two conditions matters: slot is raised only for objects tagged Respawn,
        // so it numbers the grid slots and not the objects. The second one passes, the first and
        // any later ones are skipped.
        if (obj.value("tag", "") != "Respawn" || ++slot != 2) continue;
        const auto& p = obj["position"];
        // Scene rotations are in degrees, with the turn about the vertical axis at index 1; sin
        // and cos need radians.
        const double yaw = obj["rotation"][1].get<double>() * 3.14159265358979 / 180.0;
        // Ahead, behind and on both sides: a box the car's reverse manoeuvre cannot steer out of.
        struct Wall {
            double along, across, length, width;
        };
        // The walls are 1 m thick, so the inner faces lie 4.2 m ahead and behind and 1.7 m to each
        // side, a space of 8.4 by 3.4 m. The side walls are 2 * (4.7 + 0.5) = 10.4 long and the
        // end walls 2 * (2.2 + 0.5) = 5.4 wide, so the corners close without a gap.
        for (const Wall& w : {Wall{-4.7, 0, 1, 5.4}, Wall{4.7, 0, 1, 5.4}, Wall{0, -2.2, 10.4, 1}, Wall{0, 2.2, 10.4, 1}}) {
            // The offsets are turned with the slot: at yaw 0 along points to +Z and across to +X,
            // at yaw 90 along points to +X and across to -Z. The box is 6 high and its centre is
            // raised by 3, so it stands with its base at the height of the slot.
            walls.push_back({{"name", "BoxIn"},
                             {"layer", 8},
                             {"position", {p[0].get<double>() + std::sin(yaw) * w.along + std::cos(yaw) * w.across,
                                           p[1].get<double>() + 3.0,
                                           p[2].get<double>() + std::cos(yaw) * w.along - std::sin(yaw) * w.across}},
                             {"rotation", obj["rotation"]},
                             {"components", {{{"type", "BoxCollider"}, {"fields", {{"size", {w.width, 6, w.length}}}}}}}});
        }
    }
    // Four walls mean that a second slot was found; without this check a scene with fewer slots
    // would run as an ordinary race and fail later with a less telling message.
    ASSERT_EQ(walls.size(), 4u);
    for (auto& w : walls) scene["objects"].push_back(w);
    const fs::path path = fs::temp_directory_path() / "race_boxed_in.json";
    std::ofstream(path) << scene.dump();
    o.scene = path.string();

    RaceResult race;
    {
        engine::LogCapture log(true);
        ASSERT_EQ(runRace(o, &race), 0);
        EXPECT_TRUE(log.contains("[Racer02] gives up"));
    }
    fs::remove(path);
    ASSERT_EQ(race.order.size(), 2u);
    const RacerResult& winner = race.order[0];
    const RacerResult& boxed = race.order[1];
    EXPECT_EQ(winner.name, "Racer01");
    EXPECT_TRUE(winner.finished);
    EXPECT_EQ(boxed.name, "Racer02");
    EXPECT_FALSE(boxed.finished);
    EXPECT_TRUE(boxed.laps.empty());
    EXPECT_EQ(boxed.resets, 2) << "reset twice where it stood, then it gave up";
    // Half a second is left for the race to notice the finish. Waiting for the boxed car would run
    // far past that, as it cannot complete its lap.
    EXPECT_LT(race.simulated, winner.finishTime + 0.5) << "the race waited for a car that had given up";
    EXPECT_NE(formatRace(race).find("gave up"), std::string::npos);
}
