// Runs that cannot do what was asked end with status 2 and a message saying why, never with a
// success over an empty world or a short telemetry file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/command_line.h"
#include "app/headless_runner.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

using namespace app;

namespace {

// Each test sets up a run that has to fail, calls runHeadless, and checks both the returned status
// and the words of the error string. The fixture gives them a scratch folder and a short headless
// Options; a test changes just the field it is about, the scene or the telemetry path. GoogleTest
// builds a new fixture per test, so those changes do not leak between tests, but within one test
// they carry over from run to run.
class HeadlessRefusals : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("headless_refusals_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        options_.headless = true;
        options_.seconds = 0.2;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
    Options options_;
};

TEST_F(HeadlessRefusals, FilesThatAreNotScenesAreRefused) {
    const struct {
        const char* what;
        const char* text;
        const char* reported;
    } cases[] = {
        {"empty object", "{}", "an object without \"objects\""},
        {"array", "[]", "got an array"},
        {"objects as a number", R"({"objects": 5})", "\"objects\" as an integer"},
        {"objects as an object", R"({"objects": {}})", "\"objects\" as an object"},
        {"a list of scenes", R"({"scenes": ["proving_ground"]})", "an object without \"objects\""},
    };
    engine::LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same path is written again for each case. Opening an ofstream truncates the old
        // text, and the temporary stream closes at the end of its statement, so the runner reads
        // the complete new file.
        const auto file = dir_ / "not_a_scene.json";
        std::ofstream(file) << c.text;
        options_.scene = file.string();
        std::string error;
        EXPECT_EQ(runHeadless(options_, nullptr, &error), 2);
        EXPECT_NE(error.find(file.string() + ": not a scene"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reported), std::string::npos) << error;
    }

    // This file ships with the resources and lies among the real scenes, so being in that folder
    // must not be enough to pass as a scene.
    options_.scene = (engine::resources().root() / "scenes" / "build.json").string();
    std::string error;
    EXPECT_EQ(runHeadless(options_, nullptr, &error), 2) << "the build list is no scene";
    EXPECT_NE(error.find("not a scene"), std::string::npos) << error;
}

TEST_F(HeadlessRefusals, AFolderGivenAsASceneIsReportedAsAFolder) {
    // The folder is given a .json name on purpose, so that the extension cannot tell it from a
    // scene file.
    const auto folder = dir_ / "scene.json";
    std::filesystem::create_directories(folder);
    options_.scene = folder.string();
    engine::LogCapture log;
    std::string error;
    EXPECT_EQ(runHeadless(options_, nullptr, &error), 2);
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
    // Parsing a folder as if it were an empty file would end in a syntax error, which would send
    // the user looking for a mistake in JSON that does not exist.
    EXPECT_EQ(error.find("syntax"), std::string::npos) << error;
}

TEST_F(HeadlessRefusals, TelemetryThatCannotBeWrittenFailsTheRun) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to stand for a full disk";
    // On Linux this device opens normally and fails on writing with "No space left on device". The
    // runner therefore has to notice failed writes, as a check on opening the file would pass.
    options_.telemetry = "/dev/full";
    engine::LogCapture log;
    std::string error;
    EXPECT_EQ(runHeadless(options_, nullptr, &error), 2);
    EXPECT_NE(error.find("cannot write telemetry to \"/dev/full\""), std::string::npos) << error;
    EXPECT_NE(error.find("No space left"), std::string::npos) << error;

    // The same options with a writable path must succeed, which shows that the status 2 above came
    // from the telemetry target and not from the rest of the setup.
    options_.telemetry = (dir_ / "out.jsonl").string();
    EXPECT_EQ(runHeadless(options_, nullptr, &error), 0) << error;
    EXPECT_GT(std::filesystem::file_size(options_.telemetry), 0u) << "the default scene has a car writing lines";
}

}  // namespace
