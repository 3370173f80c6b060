// A recorded run played back is the same run, bit for bit: the full simulation
// state after every fixed step of a crash into the crash-test wall and of an AI race
// on the short circuit equals the recording's. A replay that parts from its recording
// names the step, and one of another program version or scene is refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/headless_runner.h"
#include "app/replay_file.h"
#include "app/replay_cameras.h"
#include "app/replay_viewer.h"
#include "engine/input/input_system.h"
#include "engine/render/render_loop.h"
#include "damage/damageable_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/simulation_hash.h"
#include "vehicle/car_controller.h"

namespace {

namespace fs = std::filesystem;

// Makes headless runs, records them to replay files, plays those back and compares the
// simulation's state hash after each fixed step. run turns a set of options into a RunRecord,
// replayOf makes the options that play a file, and firstDifference finds the step where two runs
// part. The tests expect status 0 for a run that went through, 1 for a replay that departs from
// its recording and 2 for one that is refused before its first step. The viewer tests at the end
// step and seek through a recording and look its states up by frame.
struct RunRecord {
    int status = -1;
    std::string error;
    std::vector<std::uint64_t> hashes;  // the whole simulation state after every fixed step
    float topSpeed = 0;                 // of the fastest car, m/s
    int deadParts = 0;                  // of every car, at the end
};

// Carries out one complete run and collects its results through a callback after each fixed step.
// A failure is not asserted here: it comes back as status and error, because some tests expect
// one.
RunRecord run(const app::Options& o) {
    RunRecord r;
    engine::LogCapture quiet;
    r.status = app::runHeadless(o, nullptr, &r.error, [&r](engine::Runtime& runtime) {
        r.hashes.push_back(engine::simulationStateHash(runtime.scene()));
        // Counted anew at each step, so the value left at the end is that of the last step, while
        // topSpeed keeps the highest value of the whole run.
        r.deadParts = 0;
        for (auto* car : runtime.scene().findComponents<vehicle::CarController>()) {
            r.topSpeed = std::max(r.topSpeed, car->CurrentSpeed());
            for (auto* part : car->object().getComponentsInChildren<damage::DamageableObject>(true)) r.deadParts += part->IsDead() ? 1 : 0;
        }
    });
    return r;
}

// The test passes on nothing but the file, so the scene, the seed and the controls of the played
// run have to come out of the recording.
app::Options replayOf(const fs::path& file) {
    app::Options o;
    o.headless = true;
    o.replay = file.string();
    return o;
}

// Gives the index of the first unequal hash, or -1 when the runs are the same. If one is merely
// the beginning of the other, the shorter length is returned: three hashes against their first two
// give 2, so a run that stops early does not pass as equal.
long firstDifference(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

// The stream is a temporary that closes at the end of its statement, so the text is in the file
// before the path is handed on. An older file of the same name is overwritten.
fs::path writeFile(const std::string& name, const std::string& text) {
    const fs::path p = fs::temp_directory_path() / name;
    std::ofstream(p) << text;
    return p;
}

// Into the wall at full throttle, a gear change on the way, a reset of the wreck at the end:
// by a drive script (the driver inside the fixed steps) or by the player's keys (the input
// stage of frames that do not line up with the steps).
struct CrashCase {
    // Names the test as well as its replay file, which keeps the two cases from writing to the
    // same recording.
    const char* name;
    bool keys;
};

class CrashReplay : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashReplay, PlaysBackTheCrashBitForBit) {
    app::Options o;
    o.headless = true;
    o.scene = "crash_test";
    o.seconds = 12.0;
    o.seed = 5;
    // Frames of 1/60 s against 50 fixed steps a second: the 12 s take 720 frames but 600 steps, so
    // some frames contain no step at all.
    o.frameDt = 1.0f / 60.0f;
    o.record = (fs::temp_directory_path() / (std::string(GetParam().name) + ".rpl")).string();
    if (GetParam().keys) {
        // The W key is pressed and not released, which holds the throttle down until the end. The
        // reset comes half a second before the end, so the steps after it are compared too.
        o.keys = writeFile("crash_keys.json", R"({"keys": [{"at": 0.2, "press": "<Keyboard>/w"},
            {"at": 3.0, "press": "<Keyboard>/a"}, {"at": 3.3, "release": "<Keyboard>/a"},
            {"at": 11.5, "press": "<Keyboard>/r"}, {"at": 11.6, "release": "<Keyboard>/r"}]})")
                     .string();
    } else {
        o.car = "hatchback";
        o.drive = writeFile("crash_drive.json", R"({"events": [{"at": 0.2, "Acceleration": 1}, {"at": 3.0, "command": "NextGear"},
            {"at": 11.5, "command": "ResetVehicle"}]})")
                      .string();
    }
    const RunRecord recorded = run(o);
    ASSERT_EQ(recorded.status, 0) << recorded.error;
    // These two checks make sure the run was worth comparing: a car that stood still would also
    // play back the same.
    EXPECT_GT(recorded.topSpeed, 20.0f) << "the car got up to speed";
    EXPECT_GT(recorded.deadParts, 0) << "and the wall broke something";

    const RunRecord played = run(replayOf(o.record));
    ASSERT_EQ(played.status, 0) << played.error;
    // 12 s at 50 steps a second. A replay that ended early would fall short of it.
    EXPECT_EQ(played.hashes.size(), 600u);
    const long step = firstDifference(recorded.hashes, played.hashes);
    EXPECT_EQ(step, -1) << "the replay parts from the run at fixed step " << step;

    // Without the recorded controls the run is another one: the hashes see it.
    app::Options idle = o;
    // The copied options still name the recording, and leaving that in would overwrite the file.
    // Scene, car and seed stay the same, so the controls are the only difference between the runs.
    idle.record.clear();
    idle.keys.clear();
    idle.drive.clear();
    EXPECT_NE(firstDifference(recorded.hashes, run(idle).hashes), -1);
    fs::remove(o.record);
}

INSTANTIATE_TEST_SUITE_P(Drivers, CrashReplay, ::testing::Values(CrashCase{"script", false}, CrashCase{"keys", true}),
                         [](const auto& param) { return std::string(param.param.name); });

// The game's own shortcuts change the cars among the frame callbacks: N switches to the
// next car, F2 respawns it. The replay gives them at the same point of the same frames.
TEST(ShortcutReplay, NextCarAndRespawnPlayBackBitForBit) {
    app::Options o;
    o.headless = true;
    o.scene = "crash_test";
    o.seconds = 6.0;
    o.frameDt = 1.0f / 60.0f;
    o.record = (fs::temp_directory_path() / "shortcuts.rpl").string();
    o.keys = writeFile("shortcut_keys.json", R"({"keys": [{"at": 0.2, "press": "<Keyboard>/w"},
        {"at": 2.0, "press": "<Keyboard>/n"}, {"at": 2.1, "release": "<Keyboard>/n"},
        {"at": 3.5, "press": "<Keyboard>/f2"}, {"at": 3.6, "release": "<Keyboard>/f2"}]})")
                 .string();
    const RunRecord recorded = run(o);
    ASSERT_EQ(recorded.status, 0) << recorded.error;
    std::string error;
    // The file is read directly as well, because equal hashes alone would not show that the
    // shortcuts were stored as commands of their own.
    const auto replay = app::readReplayFile(o.record, error);
    ASSERT_TRUE(replay) << error;
    int shortcuts = 0;
    // W goes on through the whole run and the releases of N and F2 are in the key script too, yet
    // only the two shortcut presses may count here.
    for (const auto& c : replay->commands) shortcuts += c.stage == app::CommandStage::Frame ? 1 : 0;
    EXPECT_EQ(shortcuts, 2) << "N and F2 were recorded";

    const RunRecord played = run(replayOf(o.record));
    ASSERT_EQ(played.status, 0) << played.error;
    const long step = firstDifference(recorded.hashes, played.hashes);
    EXPECT_EQ(step, -1) << "the replay parts from the run at fixed step " << step;
    fs::remove(o.record);
}

// The short circuit with race drivers on the pole car and two more behind it, and the
// scene's pursuit car after the leader: cars that bump into each other, all replayed.
fs::path raceScene() {
    std::ifstream in(engine::resources().scenePath("circuit_short"));
    nlohmann::json scene = nlohmann::json::parse(in);
    nlohmann::json extra = nlohmann::json::array();
    for (auto& o : scene["objects"]) {
        // The loop edits the pole car in place and passes over the other objects, including those
        // without a name.
        if (o.value("name", "") != "PlayerCar") continue;
        const nlohmann::json driver = {{"type", "RaceAIControl"},
                                       {"fields", {{"AIConfigAsset", {{"asset", "ai_race"}}}, {"AIPath", {{"id", 500}}}}}};
        // Replaces the components listed for the car with the race driver. It has to come before
        // the copies are made, as they take their driver over from here.
        o["components"] = nlohmann::json::array({driver});
        for (int i = 1; i <= 2; ++i) {
            nlohmann::json racer = o;
            // Copies need ids of their own, because the scene refers to objects by id, as the
            // driver's path does above.
            racer["id"] = 9000 + i;
            racer["name"] = "Racer" + std::to_string(i);
            racer["prefab"] = i == 1 ? "hatchback" : "sportscar";
            // The two start behind the pole car on opposite sides: the first at x 2.8 and z 42,
            // the second at x -2.8 and z 34.
            racer["position"] = {i == 1 ? 2.8 : -2.8, 0.05, 50.0 - 8.0 * i};
            extra.push_back(racer);
        }
    }
    // Added after the loop, because growing the array while walking through it could invalidate
    // the iterators and the reference to the current object.
    for (auto& e : extra) scene["objects"].push_back(e);
    const fs::path p = fs::temp_directory_path() / "replay_race.json";
    std::ofstream(p) << scene.dump();
    return p;
}

TEST(RaceReplay, PlaysBackAnAIRaceBitForBit) {
    app::Options o;
    o.headless = true;
    o.scene = raceScene().string();
    o.seconds = 10.0;
    o.seed = 9;
    o.record = (fs::temp_directory_path() / "race.rpl").string();
    const RunRecord recorded = run(o);
    ASSERT_EQ(recorded.status, 0) << recorded.error;
    EXPECT_GT(recorded.topSpeed, 15.0f) << "the racers got going";

    const RunRecord played = run(replayOf(o.record));
    ASSERT_EQ(played.status, 0) << played.error;
    // 10 s at 50 steps a second.
    EXPECT_EQ(played.hashes.size(), 500u);
    const long step = firstDifference(recorded.hashes, played.hashes);
    EXPECT_EQ(step, -1) << "the replay parts from the race at fixed step " << step;

    // The scene's file changed since: refused, not played into a different run.
    std::ofstream(o.scene, std::ios::app) << "\n";
    // The added line break leaves the JSON with the same meaning, so the refusal shows that the
    // contents of the file are compared and not just the scene they describe.
    const RunRecord changed = run(replayOf(o.record));
    EXPECT_EQ(changed.status, 2);
    EXPECT_NE(changed.error.find("is not the one the replay was recorded in"), std::string::npos) << changed.error;
    fs::remove(o.scene);
    fs::remove(o.record);
}

// Makes a short recording for each test and reads it into replay, where a test can change it
// before playing it. A fresh recording each time is needed because the tests overwrite or cut the
// file.
class ReplayChecks : public ::testing::Test {
protected:
    void SetUp() override {
        o.headless = true;
        o.scene = "crash_test";
        o.car = "hatchback";
        o.seconds = 5.0;  // past step 200, which the first check edits
        o.drive = writeFile("checks_drive.json", R"({"events": [{"at": 0.2, "Acceleration": 1}]})").string();
        o.record = (fs::temp_directory_path() / "checks.rpl").string();
        const RunRecord recorded = run(o);
        ASSERT_EQ(recorded.status, 0) << recorded.error;
        std::string error;
        auto r = app::readReplayFile(o.record, error);
        ASSERT_TRUE(r) << error;
        replay = *r;
    }
    void TearDown() override { fs::remove(o.record); }

    // Writes the changed replay over the recording and plays it. The write is checked with EXPECT
    // because the fatal ASSERT form cannot be used in a function that returns a value.
    RunRecord playEdited() {
        std::string error;
        EXPECT_TRUE(app::writeReplayFile(o.record, replay, error)) << error;
        return run(replayOf(o.record));
    }

    app::Options o;
    app::Replay replay;
};

TEST_F(ReplayChecks, AReplayThatPartsFromItsRecordingNamesTheStep) {
    // The driver lifts off at step 200 in the file, not in the recorded run.
    app::DriverValues lift;
    replay.controls.push_back({200, 0, lift});
    const RunRecord played = playEdited();
    EXPECT_EQ(played.status, 1);
    const std::uint32_t every = replay.header.hashInterval;
    // Steps count from 0 and a check closes each interval. With an interval of 60, the
    // whole-number division gives (3 + 1) * 60 - 1 = 239; with 50 it gives 249, as step 200 opens
    // a new interval there.
    const std::uint32_t firstCheck = (200 / every + 1) * every - 1;  // the first check that sees step 200
    // The space after the number keeps a longer number that begins with the same digits from
    // matching.
    EXPECT_NE(played.error.find("at fixed step " + std::to_string(firstCheck) + " "), std::string::npos) << played.error;
}

TEST_F(ReplayChecks, AReplayCutShortOfItsHashesIsAnotherRun) {
    replay.frames.back().frames -= 60;  // a second less than the recorded state hashes cover
    const RunRecord played = playEdited();
    EXPECT_EQ(played.status, 1);
    EXPECT_NE(played.error.find("the recording"), std::string::npos) << played.error;
}

TEST_F(ReplayChecks, ADamagedFileIsRefusedBeforeAnythingRuns) {
    // Read inside a lambda so that the input stream is closed before the same file is opened again
    // and truncated.
    const std::string whole = [this] {
        std::ifstream in(o.record, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    std::ofstream(o.record, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
    const RunRecord played = run(replayOf(o.record));
    EXPECT_EQ(played.status, 2);
    EXPECT_NE(played.error.find("replay " + o.record), std::string::npos) << played.error;
    // No hash means that not a single fixed step was run before the file was turned down.
    EXPECT_TRUE(played.hashes.empty());
}

// One way to make a replay unacceptable: a change to the file, a scene asked for when playing it,
// and a part of the message expected. The change is a plain function pointer, so its lambda cannot
// capture anything.
struct Refusal {
    const char* what;
    void (*edit)(app::Replay&);
    const char* scene;
    const char* message;
};

TEST_F(ReplayChecks, ReplaysOfAnotherProgramOrSceneAreRefused) {
    const Refusal cases[] = {
        {"another version", [](app::Replay& r) { r.header.programVersion = "sandbox 0.1 (older)"; }, "", "recorded by sandbox 0.1 (older)"},
        {"another scene asked for", [](app::Replay&) {}, "proving_ground", "not \"proving_ground\""},
        {"a scene that is gone", [](app::Replay& r) { r.header.scene = "no_such_scene"; }, "", "its file has changed or is gone"},
    };
    const app::Replay original = replay;
    for (const Refusal& c : cases) {
        // Each case starts from the untouched replay; otherwise the changed version of the first
        // would still be there in the next and hide its message.
        replay = original;
        c.edit(replay);
        std::string error;
        ASSERT_TRUE(app::writeReplayFile(o.record, replay, error)) << error;
        app::Options play = replayOf(o.record);
        play.scene = c.scene;
        const RunRecord played = run(play);
        EXPECT_EQ(played.status, 2) << c.what;
        EXPECT_NE(played.error.find(c.message), std::string::npos) << c.what << ": " << played.error;
        EXPECT_TRUE(played.hashes.empty()) << c.what << ": nothing ran";
    }
}

namespace viewer {

// Watching a recorded crash: slow motion, pause, single frames and seeking back by
// replaying from the start all land on the recorded states.
class ReplayViewerTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        app::Options o;
        o.headless = true;
        o.scene = "crash_test";
        o.car = "hatchback";
        o.seconds = 9.0;
        o.frameDt = kFrame;
        o.drive = writeFile("viewer_drive.json", R"({"events": [{"at": 0.1, "Acceleration": 1}]})").string();
        o.record = (fs::temp_directory_path() / "viewer.rpl").string();
        std::string error;
        // The callback comes once per fixed step and stores under the current frame number. A
        // frame with several steps keeps the last state, and one without a step gets no entry, as
        // happens to about ten of the sixty frames in a second.
        ASSERT_EQ(app::runHeadless(o, nullptr, &error, [this](engine::Runtime& recording) {
                      byFrame[recording.frames()] = engine::simulationStateHash(recording.scene());
                  }),
                  0)
            << error;
        auto replay = app::readReplayFile(o.record, error);
        ASSERT_TRUE(replay) << error;
        // The replay is in memory by now, and the viewer works from that.
        fs::remove(o.record);
        input.addKeyboard();
        input.addMouse();
        input.attach(runtime);
        engine::installNullRenderer(runtime);
        // Installed before the viewer starts, so that the steps it plays are caught from the first
        // one on.
        runtime.addHook(engine::Runtime::Hook::FixedStep, [this] { latestStep = engine::simulationStateHash(runtime.scene()); });
        // Built only here because it needs the replay, which is moved into it; that is why the
        // member is an optional.
        watcher.emplace(runtime, std::move(*replay), app::Options{});
        ASSERT_TRUE(watcher->restart(error)) << error;
    }

    // The state after the last fixed step of the viewer's latest frame, as recorded.
    std::uint64_t recordedAt(std::uint64_t frame) const {
        // Finds the last entry at or before the frame, since a frame without a step still shows
        // the state of an earlier one. With entries for 5 and 7, frame 6 gives the state of 5; a
        // frame before the first entry gives 0.
        auto it = byFrame.upper_bound(frame);
        return it == byFrame.begin() ? 0 : std::prev(it)->second;
    }
    // Taken where the recording took it: after a fixed step, before the frame moves the views.
    std::uint64_t now() const { return latestStep; }
    std::uint64_t latestStep = 0;

    engine::LogCapture quiet;
    std::map<std::uint64_t, std::uint64_t> byFrame;  // frame number -> state after its last step
    // Members are destroyed in reverse order, so the viewer goes first, then the runtime it works
    // on, then the input system attached to that runtime. Keep this order.
    engine::input::InputSystem input;
    engine::Runtime runtime;
    std::optional<app::ReplayViewer> watcher;
};

TEST_F(ReplayViewerTest, SlowMotionPauseAndSingleFramesPlayTheRecordedFrames) {
    EXPECT_EQ(watcher->advance(kFrame * 3), 3) << "at the recorded pace a frame per frame time";
    // Three steps down take the speed from 1 to an eighth, and the fourth below must change
    // nothing.
    for (int i = 0; i < 3; ++i) watcher->slower();
    EXPECT_EQ(watcher->speed(), app::ReplayViewer::kSlowest);
    watcher->slower();
    EXPECT_EQ(watcher->speed(), app::ReplayViewer::kSlowest) << "no slower than an eighth";
    int played = 0;
    // Each call adds an eighth of a frame, so the viewer has to carry the fractions over: 16 / 8
    // makes 2 frames. Dropping them would play none.
    for (int i = 0; i < 16; ++i) played += watcher->advance(kFrame);
    EXPECT_EQ(played, 2) << "an eighth of the pace: one frame every eight";
    watcher->togglePause();
    EXPECT_EQ(watcher->advance(1.0), 0) << "paused";
    const std::uint64_t before = watcher->frame();
    // Stepping plays one frame in spite of the pause and leaves the pause on, so it can be
    // repeated.
    watcher->stepFrame();
    EXPECT_EQ(watcher->frame(), before + 1);
    EXPECT_TRUE(watcher->paused());
    EXPECT_EQ(now(), recordedAt(watcher->frame()));
    while (watcher->speed() < app::ReplayViewer::kFastest) watcher->faster();
    watcher->togglePause();
    // Ten seconds are 600 frames even at the recorded pace, but one call plays no more than its
    // limit.
    EXPECT_EQ(watcher->advance(10.0), app::ReplayViewer::kMostFramesPerUpdate) << "a stall drops time, not frames";
}

TEST_F(ReplayViewerTest, SeekingBackReplaysFromTheStartOntoTheRecordedState) {
    std::string error;
    ASSERT_TRUE(watcher->seek(4.0, error)) << error;
    EXPECT_NEAR(watcher->time(), 4.0, kFrame);
    // Remembered so that the second seek to the same time can be held to the same frame exactly,
    // not just to within one frame.
    const std::uint64_t at4 = watcher->frame();
    EXPECT_EQ(now(), recordedAt(at4));
    ASSERT_TRUE(watcher->seek(1.5, error)) << error;
    EXPECT_NEAR(watcher->time(), 1.5, kFrame);
    EXPECT_EQ(now(), recordedAt(watcher->frame())) << "back by replaying from the start";
    ASSERT_TRUE(watcher->seek(4.0, error)) << error;
    EXPECT_EQ(watcher->frame(), at4);
    EXPECT_EQ(now(), recordedAt(at4));
    ASSERT_TRUE(watcher->seek(100.0, error)) << error;
    EXPECT_NEAR(watcher->time(), watcher->duration(), 1e-6) << "clamped to the replay";
    // Playing on from the last frame has nothing left to show, and the viewer must report the end.
    watcher->advance(1.0);
    EXPECT_TRUE(watcher->atEnd());
    ASSERT_NE(watcher->player(), nullptr);
    // The recording has now been played to its end after several seeks, and no check on the way
    // may have found a different state.
    EXPECT_FALSE(watcher->player()->divergence()) << watcher->player()->divergenceMessage();
}

TEST_F(ReplayViewerTest, TracksideCamerasWatchTheCarAndCutOnceItHasPassed) {
    app::ReplayCameras cameras;
    cameras.setMode(runtime.scene(), app::ReplayCameras::Mode::Trackside);
    ASSERT_NE(cameras.camera(), nullptr);
    EXPECT_TRUE(cameras.camera()->enabled());
    int gameViewsOn = 0;
    for (auto* c : runtime.scene().findComponents<engine::Camera>()) gameViewsOn += c != cameras.camera() && c->enabled() ? 1 : 0;
    EXPECT_EQ(gameViewsOn, 0) << "the game's own views rest meanwhile";
    auto* car = runtime.scene().findComponent<vehicle::CarController>();
    ASSERT_NE(car, nullptr);
    // The cosine of the angle between the view and the direction to the car. It starts at 1, the
    // highest value possible, and keeps the worst of all frames; the 0.99 asked for below is about
    // 8 degrees.
    float worstAim = 1.0f;
    while (!watcher->atEnd()) {
        watcher->advance(kFrame);
        // Comes after the frame has been played, so that the camera aims at the car's new
        // position. In the other order the aim would be measured a frame late.
        cameras.update(runtime.scene());
        const glm::vec3 toCar = car->transform().position() - cameras.camera()->transform().position();
        worstAim = std::min(worstAim, glm::dot(glm::normalize(toCar), cameras.camera()->transform().forward()));
    }
    EXPECT_GE(cameras.tracksideCuts(), 1) << "the car drove past a camera and the next one took over";
    EXPECT_GT(worstAim, 0.99f) << "each camera kept the car in the middle of its view";

    cameras.setMode(runtime.scene(), app::ReplayCameras::Mode::Free);
    // Taken after the change of mode, so that a jump caused by the change itself is not mistaken
    // for flying.
    const glm::vec3 from = cameras.camera()->transform().position();
    cameras.flyFree({0.0f, 0.0f, 1.0f}, 0.0f, 0.0f, 0.5f);
    cameras.update(runtime.scene());
    EXPECT_GT(glm::length(cameras.camera()->transform().position() - from), 5.0f) << "the free camera flies";
    cameras.setMode(runtime.scene(), app::ReplayCameras::Mode::Player);
    EXPECT_FALSE(cameras.camera()->enabled());
    // Counted again from 0, this time without leaving out the replay camera, which was just shown
    // to be off.
    gameViewsOn = 0;
    for (auto* c : runtime.scene().findComponents<engine::Camera>()) gameViewsOn += c->enabled() ? 1 : 0;
    EXPECT_GE(gameViewsOn, 1) << "the player's views are back";
}

}  // namespace viewer

}  // namespace
