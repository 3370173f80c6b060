// The event emitter on objects: play, stop and parameter writes recorded and
// handed to the output, unknown events and parameters doing nothing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_banks.h"
#include "engine/audio/audio_event_emitter.h"
#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

using namespace engine;
using Kind = audio::Request::Kind;

namespace {

// Drives emitters in a running scene and compares what they leave in the request log with what an
// installed AudioOutput receives. Two events are registered once for the whole suite; the log and
// the output are process-wide and are reset around each test. The emitter() helper builds a
// speaker, tests call Play, SetParameter and Stop on it, and last() gives the newest request.
// InstanceRecorder turns output calls into lines of text, and MoveRecorder adds the movement
// reported after each frame.
class Emitter : public ::testing::Test {
protected:
    // Done once per suite, because a path can be added only once: repeating it before each test
    // would be refused and logged as an error.
    static void SetUpTestSuite() {
        AudioEventDescription hum;
        hum.path = "event:/Test/Hum";
        hum.loop = true;
        hum.parameters = {{.name = "Speed", .max = 50.0f, .defaultValue = 5.0f}, {.name = "Load", .max = 1.0f}};
        // Volume rises in a straight line from 0 at Speed 0 to 1 at Speed 50, so the default of 5
        // gives 0.1 and 25 gives 0.5.
        hum.volumeBy = {"Speed", AnimationCurve::linear(0, 0, 50, 1)};
        addAudioEvent(hum);
        AudioEventDescription skid;
        skid.path = "event:/Test/Skid";
        // Speed reaches 80 here but only 50 on the hum, which lets a test tell whose range was
        // applied.
        skid.parameters = {{.name = "Slip", .max = 1.0f}, {.name = "Speed", .max = 80.0f}};
        addAudioEvent(skid);
    }
    static void TearDownTestSuite() { clearAudioBanks(); }
    void SetUp() override { audio::clearRequests(); }
    void TearDown() override {
        audio::clearRequests();
        // Recorders write into a vector local to the test body, which has ended by now. The output
        // is therefore dropped before the runtime member is destroyed.
        audio::setOutput(nullptr);
    }
    // The object is staged first and brought to life only when path, position and playOnStart are
    // set, so its start already sees the final values.
    AudioEventEmitter* emitter(const std::string& path, const glm::vec3& at = {2, 0, -3}, bool playOnStart = false) {
        SceneObject* o = runtime.scene().createStaged("Speaker");
        o->transform().setPosition(at);
        auto* e = o->addComponent<AudioEventEmitter>();
        e->eventPath = path;
        e->playOnStart = playOnStart;
        runtime.scene().bringToLife({o});
        return e;
    }
    // Needs at least one recorded request, since back() of an empty container is undefined.
    static const audio::Request& last() { return audio::requests().back(); }

    // Declared before the runtime, so it is destroyed after it and still captures messages logged
    // while the runtime shuts down.
    LogCapture log;
    Runtime runtime;
};

TEST_F(Emitter, PlayParameterWritesAndStopAreRecorded) {
    AudioEventEmitter* e = emitter("event:/Test/Hum");
    const AudioParameterId speed = e->FindParameterId("Speed");
    ASSERT_NE(speed, 0u);
    EXPECT_EQ(e->GetParameter(speed), 5.0f) << "the default until set";
    EXPECT_FALSE(e->IsPlaying());

    e->Play();
    EXPECT_TRUE(e->IsPlaying());
    ASSERT_EQ(audio::requests().size(), 1u);
    // A copy and not a reference, because the log grows below while start is still compared
    // against.
    const audio::Request start = last();
    EXPECT_EQ(start.kind, Kind::Start);
    EXPECT_EQ(start.name, "event:/Test/Hum");
    EXPECT_EQ(start.position, glm::vec3(2, 0, -3));
    EXPECT_NEAR(start.volume, 0.1f, 1e-6f) << "the volume at Speed 5";
    EXPECT_NE(start.instance, 0u);

    struct Case {
        float written, held;
    };
    // 20 lies in the range and stays, 80 is held at the max of 50 and -4 at the min of 0. The
    // write reports success in all three cases.
    for (const Case& c : {Case{20, 20}, Case{80, 50}, Case{-4, 0}}) {
        SCOPED_TRACE(c.written);
        EXPECT_TRUE(e->SetParameter(speed, c.written));
        EXPECT_EQ(last().kind, Kind::Parameter);
        EXPECT_EQ(last().name, "event:/Test/Hum");
        EXPECT_EQ(last().parameter, "Speed");
        EXPECT_EQ(last().value, c.held);
        EXPECT_EQ(last().instance, start.instance);
        EXPECT_EQ(e->GetParameter(speed), c.held);
    }

    e->Stop();
    EXPECT_FALSE(e->IsPlaying());
    EXPECT_EQ(last().kind, Kind::Stop);
    EXPECT_EQ(last().instance, start.instance);
    const std::size_t afterStop = audio::requests().size();
    e->Stop();
    EXPECT_EQ(audio::requests().size(), afterStop) << "stopping a stopped emitter records nothing";

    // A value written while stopped holds into the next play, which is a new instance.
    e->SetParameter(speed, 25);
    // The write is recorded even while stopped, but with instance 0, as no instance is playing.
    EXPECT_EQ(last().instance, 0u);
    e->Play();
    EXPECT_EQ(last().kind, Kind::Start);
    EXPECT_NEAR(last().volume, 0.5f, 1e-6f);
    EXPECT_NE(last().instance, start.instance);
}

TEST_F(Emitter, PlayingAgainStartsOver) {
    AudioEventEmitter* e = emitter("event:/Test/Hum");
    e->Play();
    const AudioInstanceId first = last().instance;
    e->Play();
    // Start, stop, start: the second Play ends the running instance before it begins a new one.
    ASSERT_EQ(audio::requests().size(), 3u);
    EXPECT_EQ(audio::requests()[1].kind, Kind::Stop);
    EXPECT_EQ(audio::requests()[1].instance, first);
    EXPECT_EQ(last().kind, Kind::Start);
    EXPECT_NE(last().instance, first);
    EXPECT_TRUE(e->IsPlaying());
}

TEST_F(Emitter, UnknownEventsAndParametersGiveZeroAndDoNothing) {
    struct Case {
        const char* what;
        const char* event;
        const char* parameter;
        bool reported;
    };
    const Case cases[] = {
        {"unknown event", "event:/Test/Nowhere", "Speed", true},
        {"no event", "", "Speed", false},
        {"unknown parameter", "event:/Test/Hum", "Nope", false},
        {"another event's parameter", "event:/Test/Hum", "Slip", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        audio::clearRequests();
        AudioEventEmitter* e = emitter(c.event);
        // Renamed before the event is first used, because the error is expected to carry this
        // name.
        e->object().setName(std::string("Speaker ") + c.what);
        // "Slip" is a known name through the skid event, yet the hum has no such parameter and
        // must answer 0.
        EXPECT_EQ(e->FindParameterId(c.parameter), 0u);
        // An identifier some other event knows, and the empty one, write nothing either.
        EXPECT_FALSE(e->SetParameter(findAudioParameter(c.parameter), 1.0f));
        EXPECT_FALSE(e->SetParameter(0, 1.0f));
        if (c.reported) {
            e->Play();
            EXPECT_FALSE(e->IsPlaying());
            EXPECT_TRUE(audio::requests().empty());
            // The lookup, both writes and Play all run into the missing event, but together they
            // may log only one error.
            EXPECT_EQ(log.count(LogLevel::Error), 1u) << "reported once";
            EXPECT_TRUE(log.contains(LogLevel::Error, std::string("Speaker ") + c.what));
            EXPECT_TRUE(log.contains(LogLevel::Error, c.event));
        } else {
            EXPECT_TRUE(audio::requests().empty());
            EXPECT_EQ(log.count(LogLevel::Error), 0u);
        }
    }
}

TEST_F(Emitter, SameNameSameIdentifierOnEveryEvent) {
    AudioEventEmitter* hum = emitter("event:/Test/Hum");
    AudioEventEmitter* skid = emitter("event:/Test/Skid");
    const AudioParameterId speed = hum->FindParameterId("Speed");
    EXPECT_EQ(skid->FindParameterId("Speed"), speed);
    // 70 is above the hum's limit of 50 and below the skid's 80, so it arrives unchanged only when
    // the skid's range is used.
    EXPECT_TRUE(skid->SetParameter(speed, 70.0f));
    EXPECT_EQ(last().name, "event:/Test/Skid");
    EXPECT_EQ(last().value, 70.0f) << "clamped to the skid's own range";
}

TEST_F(Emitter, ChangingTheEventStopsTheOldOne) {
    AudioEventEmitter* e = emitter("event:/Test/Hum");
    e->Play();
    const AudioInstanceId hum = last().instance;
    e->eventPath = "event:/Test/Skid";
    // The path was swapped while the hum was playing. Once this lookup has answered for the new
    // event, the old instance must be stopped, and its stop request still carries the old path.
    EXPECT_NE(e->FindParameterId("Slip"), 0u);
    EXPECT_FALSE(e->IsPlaying());
    EXPECT_EQ(last().kind, Kind::Stop);
    EXPECT_EQ(last().name, "event:/Test/Hum");
    EXPECT_EQ(last().instance, hum);
}

TEST_F(Emitter, StartsWhenAskedAndStopsWhenSwitchedOffOrDestroyed) {
    AudioEventEmitter* onStart = emitter("event:/Test/Hum", {0, 0, 0}, true);
    AudioEventEmitter* quiet = emitter("event:/Test/Hum", {0, 0, 0}, false);
    // The emitter that plays on start is checked after one frame, by which time its start has run.
    runtime.frame(0.02f);
    EXPECT_TRUE(onStart->IsPlaying());
    EXPECT_FALSE(quiet->IsPlaying());

    // Switching off has to stop the sound at once, without waiting for a frame.
    onStart->setEnabled(false);
    EXPECT_FALSE(onStart->IsPlaying());
    EXPECT_EQ(last().kind, Kind::Stop);
    onStart->Play();
    EXPECT_FALSE(onStart->IsPlaying()) << "a switched-off emitter plays nothing";

    quiet->Play();
    const AudioInstanceId playing = last().instance;
    runtime.scene().destroy(quiet->object());
    // The destruction is carried out in this frame, so quiet must not be used afterwards; the stop
    // is read from the log instead.
    runtime.frame(0.02f);
    EXPECT_EQ(last().kind, Kind::Stop);
    EXPECT_EQ(last().instance, playing);
}

// Does not own the vector, which must outlive every call made to the recorder. One-shot events and
// clips are ignored, so only calls about instances leave a line.
struct InstanceRecorder : AudioOutput {
    std::vector<std::string>* seen;
    explicit InstanceRecorder(std::vector<std::string>* s) : seen(s) {}
    void playEvent(const std::string&, const glm::vec3&) override {}
    void playClip(const AudioClip&, const glm::vec3&, float) override {}
    void startEvent(AudioInstanceId id, const AudioEventDescription& event, const glm::vec3&,
                    std::span<const float> values) override {
        // Reads two values without checking, so it suits only events with two or more parameters,
        // as both events here have.
        seen->push_back(str("start ", id, " ", event.path, " ", values[0], " ", values[1]));
    }
    void stopEvent(AudioInstanceId id) override { seen->push_back(str("stop ", id)); }
    void setEventParameter(AudioInstanceId id, AudioParameterId parameter, float value) override {
        // Writes the parameter's name, since the tests do not fix the number behind an identifier.
        seen->push_back(str("set ", id, " ", audioParameterName(parameter), " ", value));
    }
};

TEST_F(Emitter, TheOutputGetsInstancesWithTheirValues) {
    std::vector<std::string> seen;
    audio::setOutput(std::make_unique<InstanceRecorder>(&seen));
    AudioEventEmitter* e = emitter("event:/Test/Hum");
    const AudioParameterId load = e->FindParameterId("Load");
    e->SetParameter(load, 0.5f);  // before the start: it comes with the start
    e->Play();
    const AudioInstanceId id = last().instance;
    e->SetParameter(load, 0.25f);
    e->Stop();
    // No "set" line comes before the start: the early write of 0.5 arrives as the second start
    // value, after the untouched Speed of 5.
    EXPECT_EQ(seen, (std::vector<std::string>{str("start ", id, " event:/Test/Hum 5 0.5"), str("set ", id, " Load 0.25"),
                                              str("stop ", id)}));
}

// With the request log off nothing is logged, and the output still gets every
// start, write and stop with the same values; switched on again, it logs again.
TEST_F(Emitter, WithTheLogOffTheOutputStillGetsEverything) {
    std::vector<std::string> seen;
    audio::setOutput(std::make_unique<InstanceRecorder>(&seen));
    AudioEventEmitter* e = emitter("event:/Test/Hum");
    const AudioParameterId load = e->FindParameterId("Load");
    // keepRequests returns the former setting, which is kept so that it can be put back.
    const bool was = audio::keepRequests(false);
    EXPECT_TRUE(was) << "the log is on by default";
    e->SetParameter(load, 0.5f);
    e->Play();
    e->SetParameter(load, 2.0f);  // held at the range's end, as with the log on
    e->Stop();
    // Reaches the output as playEvent, which this recorder ignores, so seen stays at three lines.
    audio::PlayOneShot("event:/Test/Hum", {0, 0, 0});
    EXPECT_TRUE(audio::requests().empty());
    // Put back before the first ASSERT, which could leave the test early and keep the log off for
    // the tests that follow.
    EXPECT_FALSE(audio::keepRequests(was));
    ASSERT_EQ(seen.size(), 3u);
    // rfind with position 0 looks only at the beginning, so it tests for a prefix. The instance
    // number is not compared, because there is no logged request to take it from.
    EXPECT_EQ(seen[0].rfind("start ", 0), 0u);
    EXPECT_EQ(seen[0].substr(seen[0].size() - 6), " 5 0.5");
    EXPECT_EQ(seen[1].substr(seen[1].size() - 7), " Load 1");
    EXPECT_EQ(seen[2].rfind("stop ", 0), 0u);
    e->SetParameter(load, 0.25f);
    ASSERT_EQ(audio::requests().size(), 1u);
    EXPECT_EQ(last().value, 0.25f);
}

// Writes only the x parts, as the test moves the emitter along that axis alone.
struct MoveRecorder : InstanceRecorder {
    using InstanceRecorder::InstanceRecorder;
    void moveEvent(AudioInstanceId, const glm::vec3& at, const glm::vec3& velocity) override {
        seen->push_back(str("move ", at.x, " ", velocity.x));
    }
};

// The output hears a playing emitter where it is after each frame, with the
// velocity since the frame before; frames without an output leave nothing to
// measure from, so an output attached then hears it still for its first frame.
TEST_F(Emitter, TheOutputHearsTheEmitterMoveFromFrameToFrame) {
    AudioEventEmitter* e = emitter("event:/Test/Hum", {0, 0, 0});
    e->Play();
    std::vector<std::string> seen;
    struct Frame {
        bool output;  // attached before the frame
        float x;      // where the emitter is moved before the frame
        std::vector<std::string> heard;
    } frames[] = {
        {false, 1.0f, {}},
        {false, 2.0f, {}},
        {true, 3.0f, {"move 3 0"}},
        {true, 5.0f, {"move 5 20"}},
    };
    for (const Frame& f : frames) {
        // Installed once, just before the third frame, and kept for the fourth.
        if (f.output && !audio::output()) audio::setOutput(std::make_unique<MoveRecorder>(&seen));
        e->object().transform().setPosition({f.x, 0, 0});
        // The frame lasts 0.1 seconds, so the step from x 3 to 5 is heard as a velocity of 2 / 0.1
        // = 20. The step from 2 to 3 gives 0, being the first frame with an output.
        runtime.frame(0.1f);
        std::vector<std::string> moves;
        // Other calls may leave lines as well, and only the moves are compared.
        for (const std::string& line : seen)
            if (line.rfind("move ", 0) == 0) moves.push_back(line);
        seen.clear();
        EXPECT_EQ(moves, f.heard) << "at x " << f.x;
    }
}

}  // namespace
