// The race tool's command line, its finishing order and its refusals.

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/race.h"
#include "engine/core/log.h"

using namespace app;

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
    race.simulated = 200;
    race.cpuSeconds = 4;
    const std::string table = formatRace(race);
    EXPECT_NE(table.find("gave up"), std::string::npos);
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
