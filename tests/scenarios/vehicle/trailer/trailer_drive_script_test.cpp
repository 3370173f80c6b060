// A drive script's "ConnectTrailer" command reaches the hitch: in a headless run
// the car hitches the trailer standing behind it and pulls it along, and the
// same command later leaves it behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/command_line.h"
#include "app/headless_runner.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"

namespace {

// Each case writes a drive script, runs the scene headless for 11 s and judges the outcome only
// from the trailer's final z in the run's JSON inspection. The command is a toggle, so sending it
// once tows the trailer and sending it twice leaves it standing. If the trailer is missing, the
// lookup records a failure and returns 0, which meets neither case's bound.
float trailerZ(const std::string& inspection) {
    const auto scene = engine::Json::parse(inspection);
    for (const auto& o : scene["objects"])
        if (o["name"] == "Trailer") return o["position"][2].get<float>();
    ADD_FAILURE() << "no trailer in the scene";
    return 0;
}

TEST(TrailerDriveScript, ConnectTrailerHitchesAndReleases) {
    const auto dir = std::filesystem::temp_directory_path();
    const auto scene = dir / "trailer_script_scene.json";
    const auto script = dir / "trailer_script.json";
    // The trailer's coupler stands 0.4 m behind the hatchback's hitch.
    std::ofstream(scene) << R"({"objects": [
        {"name": "GameController", "components": [{"type": "GameController"}]},
        {"name": "Floor", "position": [0, -0.5, 100], "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 300]}}]},
        {"name": "Car", "prefab": "hatchback", "position": [0, 0.05, 0]},
        {"name": "Trailer", "prefab": "trailer", "position": [0, 0.05, -5.0]}]})";
    struct Case {
        const char* events;
        bool towed;
    };
    // Both scripts drive off at 4 s and brake from 9 s; the second also releases the trailer at
    // 3.5 s, before the car moves away.
    const Case cases[] = {
        {R"({"at": 1, "command": "ConnectTrailer"}, {"at": 4, "Acceleration": 0.7}, {"at": 9, "Acceleration": 0, "BrakeReverse": 1})", true},
        {R"({"at": 1, "command": "ConnectTrailer"}, {"at": 3.5, "command": "ConnectTrailer"}, {"at": 4, "Acceleration": 0.7}, {"at": 9, "Acceleration": 0, "BrakeReverse": 1})", false},
    };
    for (const Case& c : cases) {
        // Opening the file again empties it, so the second case replaces the first, and the stream
        // is closed before the runner reads it.
        std::ofstream(script) << std::string(R"({"events": [)") + c.events + "]}";
        app::Options o;
        o.headless = true;
        o.scene = scene.string();
        o.drive = script.string();
        o.seconds = 11;
        o.inspect = true;
        app::RunSummary summary;
        std::string error;
        engine::LogCapture log;
        ASSERT_EQ(app::runHeadless(o, &summary, &error), 0) << error;
        const float z = trailerZ(summary.inspection);
        // The trailer starts at z = -5, so passing 20 takes 25 m of towing, while one left behind
        // stays below 0.
        if (c.towed) EXPECT_GT(z, 20.0f) << "the trailer came along";
        else EXPECT_LT(z, 0.0f) << "the trailer stayed behind";
    }
    std::filesystem::remove(scene);
    std::filesystem::remove(script);
}

}  // namespace
