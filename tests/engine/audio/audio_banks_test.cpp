// Audio banks: events read from JSON with their parameters, curves and clips;
// broken pieces reported at their place and left out; banks read once per root.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_banks.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A mono 16-bit clip of a few silent frames.
std::string silentWav() {
    // Feeds JSON banks to the reader, as text or as files under a temporary asset root, and checks
    // the event descriptions and the logged errors that come out. The fixture points the
    // process-wide resources at a folder with one silent clip and puts everything back afterwards.
    // Some tests parse a single document through read(), while others go through findAudioEvent
    // and addAudioEvent, which share one table of events until it is cleared. The last test leaves
    // the fixture out and looks at the wind event under the normal asset root.
    std::string s = "RIFF";
    // Numbers go out low byte first, as WAV wants them: 8000 is 0x1F40 and becomes 40 1F 00 00
    // when four bytes are asked for.
    auto put = [&s](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of format chunk, 8 of data
    // header and 8 of samples, 44 in all.
    put(36 + 8, 4);
    s += "WAVEfmt ";
    // In order: chunk size 16, format 1 for PCM, one channel, 8000 frames a second, 16000 bytes a
    // second, 2 bytes a frame, 16 bits a sample.
    put(16, 4), put(1, 2), put(1, 2), put(8000, 4), put(16000, 4), put(2, 2), put(16, 2);
    s += "data";
    put(8, 4);
    s += std::string(8, '\0');
    return s;
}

class AudioBanks : public ::testing::Test {
protected:
    void SetUp() override {
        oldRoot = resources().root();
        // The test's name is part of the folder, so tests of this fixture do not write into each
        // other's files.
        dir = fs::temp_directory_path() /
              ("sandbox_banks_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // An aborted run may have left its folder behind, and a stale bank in it would be read
        // along with the new ones.
        fs::remove_all(dir);
        write(dir / "audio" / "Loops" / "hum.wav", silentWav());
        resources().setRoot(dir);
    }
    void TearDown() override {
        // Root, clip cache and banks outlive the fixture object. Left as they are, they could give
        // a later test events and clips from a folder that no longer exists.
        resources().setRoot(oldRoot);
        clearAudioClipCache();
        clearAudioBanks();
        fs::remove_all(dir);
    }
    static void write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before anything reads it.
        std::ofstream(file, std::ios::binary) << text;
    }
    // Reads one bank document given as text, as the file "bank.json".
    std::vector<AudioEventDescription> read(const std::string& text) {
        std::string error;
        const auto doc = parseJsonText(text, "bank.json", error);
        // EXPECT and not ASSERT, because ASSERT can only leave a function that returns void; the
        // check of doc below then skips the reading.
        EXPECT_TRUE(doc) << error;
        std::vector<AudioEventDescription> events;
        ReadContext ctx("bank.json");
        if (doc) readAudioBank(*doc, ctx, events);
        return events;
    }
    fs::path oldRoot, dir;
    LogCapture log;
};

TEST_F(AudioBanks, AnEventHasItsParametersCurvesAndClip) {
    const auto events = read(R"({"events": [{
        "path": "event:/Machines/Hum",
        "parameters": [{"name": "Load", "min": 0, "max": 2, "default": 1}, {"name": "Rpm", "max": 8000}],
        "clip": "Loops/hum", "loop": true, "volume": 0.5, "pitch": 2,
        "volumeBy": {"parameter": "Load", "curve": [[0, 0], [2, 1]]},
        "pitchBy": {"parameter": "Rpm", "curve": [[0, 0.5], [8000, 1.5]]}}]})");
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // log.
    EXPECT_TRUE(log.entries().empty()) << log.entries().front().text;
    ASSERT_EQ(events.size(), 1u);
    const AudioEventDescription& e = events[0];
    EXPECT_EQ(e.path, "event:/Machines/Hum");
    EXPECT_TRUE(e.loop);
    ASSERT_TRUE(e.clipData);
    // The clip is named after its file alone, without the folder from the bank's "Loops/hum".
    EXPECT_EQ(e.clipData->name, "hum");
    ASSERT_EQ(e.parameters.size(), 2u);
    EXPECT_EQ(e.parameters[0].name, "Load");
    EXPECT_EQ(e.parameters[0].defaultValue, 1.0f);
    EXPECT_EQ(e.parameters[1].max, 8000.0f);
    EXPECT_NE(e.parameters[0].id, 0u);
    // The identifier belongs to the name, not to the event: the global lookup gives the same
    // number.
    EXPECT_EQ(e.parameters[0].id, findAudioParameter("Load"));
    EXPECT_NE(e.parameters[0].id, e.parameters[1].id);
    // One value per parameter in declared order. Rpm states no default and gets 0.
    EXPECT_EQ(e.defaultValues(), (std::vector<float>{1.0f, 0.0f}));

    struct Case {
        float load, rpm, volume, pitch;
    };
    // Curves with flat tangents pass through their keys; half way between two keys is half way.
    const Case cases[] = {{0, 0, 0.0f, 1.0f}, {2, 8000, 0.5f, 3.0f}, {1, 4000, 0.25f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "load " << c.load << ", rpm " << c.rpm);
        // Values are matched to parameters by position, Load first and Rpm second. For load 1 and
        // rpm 4000 the curves give 0.5 and 1.0, which scale the event's volume 0.5 to 0.25 and
        // leave its pitch at 2.
        const float values[] = {c.load, c.rpm};
        EXPECT_NEAR(e.volumeFor(values), c.volume, 1e-5f);
        EXPECT_NEAR(e.pitchFor(values), c.pitch, 1e-5f);
    }
}

TEST_F(AudioBanks, BrokenPiecesAreReportedAtTheirPlaceAndLeftOut) {
    struct Case {
        const char* what;
        const char* events;     // the "events" array of the bank
        std::size_t kept;       // events kept
        const char* message;    // the problem, with file and place
        std::size_t parameters; // parameters of the first kept event
    };
    const Case cases[] = {
        {"no path", R"([{"loop": true}, {"path": "b"}])", 1, "bank.json: /events/0: an event needs a \"path\"", 0},
        {"not an object", R"([3, {"path": "b"}])", 1, "bank.json: /events/0: expected an event object", 0},
        {"a path taken twice", R"([{"path": "a"}, {"path": "a"}])", 1, "bank.json: /events/1/path: \"a\" is already", 0},
        {"a parameter without a name", R"([{"path": "a", "parameters": [{"max": 2}, {"name": "X"}]}])", 1,
         "bank.json: /events/0/parameters/0: a parameter needs a \"name\"", 1},
        {"a parameter twice", R"([{"path": "a", "parameters": [{"name": "X"}, {"name": "X"}]}])", 1,
         "bank.json: /events/0/parameters/1: parameter \"X\" is declared twice", 1},
        {"min above max", R"([{"path": "a", "parameters": [{"name": "X", "min": 3, "max": 1}]}])", 1,
         "bank.json: /events/0/parameters/0: parameter \"X\" has min above max", 0},
        {"a curve of an unknown parameter", R"([{"path": "a", "volumeBy": {"parameter": "Y", "curve": [[0, 1]]}}])", 1,
         "bank.json: /events/0/volumeBy/parameter: the event has no parameter \"Y\"", 0},
        {"a missing clip", R"([{"path": "a", "clip": "Loops/nothing"}])", 1,
         "bank.json: /events/0/clip: no readable clip audio/Loops/nothing.wav", 0},
        {"a value of the wrong type", R"([{"path": "a", "loop": "yes"}])", 1, "bank.json: /events/0/loop: expected true or false", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty log, so the single error counted below is its own.
        log.clear();
        const auto events = read(std::string(R"({"events": )") + c.events + "}");
        // ASSERT, because the lines below read events[0].
        ASSERT_EQ(events.size(), c.kept);
        EXPECT_EQ(events[0].parameters.size(), c.parameters);
        // The first case also relies on this: its dropped event had loop true, so false shows that
        // the kept one is "b".
        EXPECT_FALSE(events[0].loop) << "a bad value keeps its default";
        EXPECT_FALSE(events[0].clipData);
        EXPECT_EQ(log.count(LogLevel::Error), 1u);
        // Part of the message is enough for a match, which is why a case may give only its
        // beginning.
        EXPECT_TRUE(log.contains(LogLevel::Error, c.message)) << (log.entries().empty() ? "" : log.entries()[0].text);
    }

    log.clear();
    // A default outside the range costs less than min above max: the parameter stays, its default
    // 4 is pulled to the max of 1, and the error is still logged.
    const auto clamped = read(R"({"events": [{"path": "a", "parameters": [{"name": "X", "max": 1, "default": 4}]}]})");
    ASSERT_EQ(clamped.at(0).parameters.size(), 1u);
    EXPECT_EQ(clamped[0].parameters[0].defaultValue, 1.0f);
    EXPECT_TRUE(log.contains(LogLevel::Error, "/events/0/parameters/0: the default of \"X\" is outside min..max"));

    log.clear();
    EXPECT_TRUE(read(R"({"sounds": []})").empty());
    EXPECT_TRUE(log.contains(LogLevel::Error, "bank.json: /: expected {\"events\": [...]}; the bank is skipped"));
}

TEST_F(AudioBanks, BanksAreReadOnceAndAMalformedOneIsSkippedWithItsPlace) {
    write(dir / "audio" / "banks" / "a.json", R"({"events": [{"path": "event:/A", "clip": "Loops/hum"}]})");
    // The stray comma stands on the second line of the text, which is where the ":2:" expected in
    // the error comes from.
    write(dir / "audio" / "banks" / "b.json", "{\"events\": [\n  {\"path\": \"event:/B\",,}\n]}");
    // Its first event repeats a path from a.json and is refused, while the second must still get
    // through.
    write(dir / "audio" / "banks" / "c.json", R"({"events": [{"path": "event:/A"}, {"path": "event:/C"}]})");
    write(dir / "audio" / "banks" / "notes.txt", "not a bank");

    const AudioEventPtr a = findAudioEvent("event:/A");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->clipData) << "the first bank's event wins";
    EXPECT_TRUE(findAudioEvent("event:/C"));
    EXPECT_FALSE(findAudioEvent("event:/B"));
    EXPECT_FALSE(findAudioEvent("event:/Nothing"));
    EXPECT_EQ(findAudioEvent("event:/A"), a) << "read once and shared";
    // One error for the malformed b.json and one for the repeated path in c.json. The text file
    // adds none, and neither do lookups of unknown paths.
    EXPECT_EQ(log.count(LogLevel::Error), 2u);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Audio bank skipped: " + (dir / "audio" / "banks" / "b.json").string() + ":2:"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "c.json: /events/0/path: \"event:/A\" is already described"));

    // A new asset root has banks of its own.
    resources().setRoot(dir / "elsewhere");
    // clearAudioBanks is not called in between, so the change of root alone has to put the old
    // events out of reach.
    EXPECT_FALSE(findAudioEvent("event:/A"));
}

TEST_F(AudioBanks, EventsAddedInCodeNeedAFreePath) {
    AudioEventDescription e;
    e.path = "event:/Made/InCode";
    e.parameters.push_back({.name = "Gust", .max = 3.0f});
    EXPECT_TRUE(addAudioEvent(e));
    const AudioEventPtr made = findAudioEvent("event:/Made/InCode");
    ASSERT_TRUE(made);
    // No identifier was filled in above; the stored event has one, taken from the parameter's
    // name.
    EXPECT_EQ(made->parameters[0].id, findAudioParameter("Gust"));
    EXPECT_NE(made->parameters[0].id, 0u);

    EXPECT_FALSE(addAudioEvent(e));
    // An empty path is refused like the taken one before it, and each refusal logs an error.
    EXPECT_FALSE(addAudioEvent(AudioEventDescription{}));
    EXPECT_EQ(log.count(LogLevel::Error), 2u);
    // Events added in code go together with those read from files.
    clearAudioBanks();
    EXPECT_FALSE(findAudioEvent("event:/Made/InCode"));
}

TEST(ShippedAudioBanks, TheWindLoopsAndGrowsWithSpeed) {
    LogCapture log;
    // Dropping what earlier tests loaded makes the lookup read the banks again while the log is
    // being captured, so their errors would be counted.
    clearAudioBanks();
    const AudioEventPtr wind = findAudioEvent("event:/Ambience/Wind");
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
    ASSERT_TRUE(wind);
    EXPECT_TRUE(wind->loop);
    // Synthesised: the rush of air and the whistle are noise voices.
    EXPECT_FALSE(wind->clipData);
    ASSERT_EQ(wind->voices.size(), 2u);
    for (const VoiceDescription& voice : wind->voices) EXPECT_EQ(voice.type, "noise");
    const AudioParameterId speed = findAudioParameter("Speed");
    ASSERT_GE(wind->parameterIndex(speed), 0);

    // Silent at rest, then louder and higher with every step of speed.
    float volume = -1.0f, pitch = 0.0f;
    // Starting volume at -1 lets the exact silence at rest pass the strict comparison, and
    // starting pitch at 0 demands a positive pitch from the first step on.
    for (float s : {0.0f, 10.0f, 30.0f, 50.0f, 70.0f}) {
        SCOPED_TRACE(s);
        const float values[] = {s};
        if (s == 0.0f) {
            EXPECT_EQ(wind->volumeFor(values), 0.0f);
        }
        EXPECT_GT(wind->volumeFor(values), volume);
        EXPECT_GT(wind->pitchFor(values), pitch);
        volume = wind->volumeFor(values);
        pitch = wind->pitchFor(values);
    }
    // After the loop volume holds the value at speed 70, the largest one tried.
    EXPECT_LE(volume, 1.0f);
}

}  // namespace
