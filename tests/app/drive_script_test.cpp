// Drive scripts parse strictly, name the place of any fault, and replay their
// values and commands per car in time.

#include <gtest/gtest.h>

#include "app/drive_script.h"

using namespace app;
using nlohmann::json;

// The first test plays one parsed script through two DrivePlayback objects, one per car index, and
// advances each along its own clock: values persist between calls while commands come back from
// the call that passes their time. The second feeds broken documents to the parser and looks for
// the JSON path of the fault in the error text. Playback objects are built from a script that
// parsed, so a failed parse has to end the test before they exist.
TEST(DriveScript, ValuesHoldUntilSetAgainAndCommandsFireOncePerCar) {
    std::string error;
    const auto script = parseDriveScript(json::parse(R"({"events": [
        {"at": 0, "Acceleration": 1},
        {"at": 1.0, "command": "NextGear", "Horizontal": -0.5},
        {"at": 1.0, "car": 1, "BrakeReverse": 1, "command": "ResetVehicle"},
        {"at": 2.5, "Acceleration": 0, "HandBrake": true}]})"),
                                         "s.json", error);
    ASSERT_TRUE(script) << error;
    DrivePlayback car0(*script, 0), car1(*script, 1);
    EXPECT_TRUE(car0.advance(0.0).empty());
    EXPECT_FLOAT_EQ(car0.values().acceleration, 1.0f);
    // The next events are stamped 1.0, so 0.98 must yield nothing; the call at exactly 1.0 does
    // yield them, which makes an event due at its own time and not after it.
    EXPECT_TRUE(car0.advance(0.98).empty());
    EXPECT_EQ(car0.advance(1.0), (std::vector<DriveCommand>{DriveCommand::NextGear}));
    EXPECT_TRUE(car0.advance(2.0).empty());
    EXPECT_FLOAT_EQ(car0.values().horizontal, -0.5f);
    EXPECT_FLOAT_EQ(car0.values().acceleration, 1.0f);
    car0.advance(3.0);
    EXPECT_TRUE(car0.values().handBrake);
    EXPECT_FLOAT_EQ(car0.values().brakeReverse, 0.0f);  // car 1's event is not ours
    // One jump from the start to 5.0 passes the event at 1.0, and its command must still be
    // delivered.
    EXPECT_EQ(car1.advance(5.0), (std::vector<DriveCommand>{DriveCommand::ResetVehicle}));
    EXPECT_FLOAT_EQ(car1.values().brakeReverse, 1.0f);
}

TEST(DriveScript, MalformedScriptsAreRefusedWithTheirPlace) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"evts": []})", "s.json: /: expected"},
        {R"({"events": [{"Acceleration": 1}]})", "/events/0/at"},
        {R"({"events": [{"at": 2}, {"at": 1}]})", "/events/1/at: events must be in time order"},
        {R"({"events": [{"at": 0, "Acceleration": 1.5}]})", "/events/0/Acceleration"},
        {R"({"events": [{"at": 0, "Horizontal": "left"}]})", "/events/0/Horizontal"},
        {R"({"events": [{"at": 0, "command": "Fly"}]})", "/events/0/command"},
        {R"({"events": [{"at": 0, "car": 1000}]})", "/events/0/car"},
        {R"({"events": [{"at": 0, "car": -1}]})", "/events/0/car"},
        {R"({"events": [{"at": 0, "car": 1.5}]})", "/events/0/car"},
        {R"({"events": [{"at": 0, "Throttle": 1}]})", "/events/0/Throttle: unknown key"},
        {R"({"events": [{"at": -1}]})", "/events/0/at"},
    };
    for (const auto& [text, expected] : cases) {
        std::string error;
        EXPECT_FALSE(parseDriveScript(json::parse(text), "s.json", error)) << text;
        // A substring is enough here, so the expected text can be just the path, without the file
        // name in front or the wording after it.
        EXPECT_NE(error.find(expected), std::string::npos) << text << " -> " << error;
    }
}
