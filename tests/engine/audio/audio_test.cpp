// The audio front door: WAV clips read by folder, every request recorded
// (bounded), handed to an installed output, and the clip player on objects.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_clip_player.h"
#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Builds WAV files byte by byte, some of them damaged on purpose, and checks how they are loaded
// singly and by folder. The second half sends one-shot events and clips through the audio
// functions and compares the bounded request log with what a Recorder installed as output has
// seen. Log and output are process-wide, so the Audio fixture clears them around each test, along
// with a temporary folder for the files. The helpers put16 and put32 write numbers low byte first,
// as the format demands.
void put16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8);
}
// The low half goes first, so 8000, or 0x1F40, is written as 40 1F 00 00.
void put32(std::string& s, std::uint32_t v) {
    put16(s, static_cast<std::uint16_t>(v & 0xffff));
    put16(s, static_cast<std::uint16_t>(v >> 16));
}

// The defaults describe a valid mono file of four samples, and each case changes only the fields
// it is about. The samples are written as 16-bit words whatever bits says, so an 8-bit case
// differs in its header alone.
struct Wav {
    int format = 1, channels = 1, rate = 8000, bits = 16;
    std::vector<std::int16_t> samples{100, -200, 300, -400};
    bool listChunkFirst = false;
    int cutDataBytes = 0;  // bytes missing from the end of the data chunk

    std::string bytes() const {
        std::string fmt, data, body = "WAVE";
        put16(fmt, static_cast<std::uint16_t>(format));
        put16(fmt, static_cast<std::uint16_t>(channels));
        put32(fmt, static_cast<std::uint32_t>(rate));
        // Bytes per second: 8000 * 1 * 16 / 8 = 16000 for the defaults. The next field is the size
        // of one frame, 2 bytes.
        put32(fmt, static_cast<std::uint32_t>(rate * channels * bits / 8));
        put16(fmt, static_cast<std::uint16_t>(channels * bits / 8));
        put16(fmt, static_cast<std::uint16_t>(bits));
        for (auto s : samples) put16(data, static_cast<std::uint16_t>(s));
        // The length 3 covers "abc" but not the pad byte after it, so a reader must skip four
        // bytes to find the next chunk. The explicit 8 is needed because the text contains zero
        // bytes.
        if (listChunkFirst) body += std::string("LIST") + std::string("\x03\0\0\0abc\0", 8);  // odd size, padded
        body += "fmt ";
        put32(body, static_cast<std::uint32_t>(fmt.size()));
        body += fmt;
        body += "data";
        // States the full size even when bytes are cut off below, which is what makes the file a
        // truncated one.
        put32(body, static_cast<std::uint32_t>(data.size()));
        body += data.substr(0, data.size() - static_cast<std::size_t>(cutDataBytes));
        std::string out = "RIFF";
        put32(out, static_cast<std::uint32_t>(body.size()));
        return out + body;
    }
};

class Audio : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name in the folder keeps the tests of this fixture out of each other's files.
        dir = fs::temp_directory_path() / ("sandbox_audio_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        audio::clearRequests();
    }
    void TearDown() override {
        audio::clearRequests();
        audio::setOutput(nullptr);
        fs::remove_all(dir);
    }
    // Returns the path, so that a call can write a file and hand it straight to the loader.
    fs::path write(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    fs::path dir;
};

TEST_F(Audio, WavFilesAreReadAsSixteenBitPcm) {
    struct Case {
        const char* what;
        Wav wav;
        std::size_t samples;  // 0: refused
        std::string error;
    };
    // For the truncated case, 8 data bytes less 3 leave 5. A stereo frame takes 4 bytes, so one
    // whole frame remains, which is two samples.
    const Case cases[] = {
        {"mono", {}, 4, ""},
        {"stereo", {.channels = 2}, 4, ""},
        {"a chunk before the format", {.listChunkFirst = true}, 4, ""},
        {"truncated data keeps whole frames", {.channels = 2, .cutDataBytes = 3}, 2, ""},
        {"8-bit", {.bits = 8}, 0, "only 16-bit PCM is supported"},
        {"compressed", {.format = 3}, 0, "only 16-bit PCM is supported"},
        {"six channels", {.channels = 6}, 0, "unsupported channel count or sample rate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto clip = loadWavFile(write(dir / "clip.wav", c.wav.bytes()), error);
        // A refused file gives no clip, so the case ends here before anything is read from it.
        if (c.samples == 0) {
            EXPECT_FALSE(clip);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->name, "clip");
        EXPECT_EQ(clip->channels, c.wav.channels);
        EXPECT_EQ(clip->sampleRate, 8000);
        ASSERT_EQ(clip->samples.size(), c.samples);
        EXPECT_EQ(clip->samples[0], 100);
        EXPECT_EQ(clip->samples[1], -200);
        // Length counts frames, not samples: four stereo samples are two frames, or 2 / 8000 =
        // 0.00025 seconds.
        EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(c.samples / static_cast<std::size_t>(c.wav.channels)) / 8000.0f);
    }
    std::string error;
    EXPECT_FALSE(loadWavFile(write(dir / "text.wav", "hello there, not a sound"), error));
    EXPECT_NE(error.find("not a WAV file"), std::string::npos);
    EXPECT_FALSE(loadWavFile(dir / "missing.wav", error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

TEST_F(Audio, ClipsOfAFolderAreListedByNameAndBrokenFilesLeftOut) {
    const fs::path oldRoot = resources().root();
    // "b" is written before "a", so the expected order cannot come from the order of creation.
    write(dir / "audio" / "Knocks" / "b.wav", Wav{}.bytes());
    write(dir / "audio" / "Knocks" / "a.wav", Wav{}.bytes());
    write(dir / "audio" / "Knocks" / "broken.wav", "RIFF");
    write(dir / "audio" / "Knocks" / "notes.txt", "not a clip");
    resources().setRoot(dir);
    LogCapture log;
    const auto clips = audioClipsInFolder("Knocks");
    const auto again = audioClipsInFolder("Knocks");
    const auto none = audioClipsInFolder("Nothing");
    // The root is restored before the first ASSERT, so a failing check cannot leave later tests
    // with the temporary folder as their root.
    resources().setRoot(oldRoot);
    clearAudioClipCache();

    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0]->name, "a");
    EXPECT_EQ(clips[1]->name, "b");
    EXPECT_EQ(again[0], clips[0]) << "loaded once and shared";
    EXPECT_TRUE(none.empty());
    // The folder was asked for twice, and the second request must not report the file again.
    EXPECT_EQ(log.count(LogLevel::Error), 1u) << "the broken file is reported once";
    EXPECT_TRUE(log.contains("broken.wav"));
}

TEST_F(Audio, TheGamesHitClipsAreShortSounds) {
    // The root is not changed here, so these are the clips that come with the game's assets.
    const auto clips = audioClipsInFolder("HitClips");
    ASSERT_EQ(clips.size(), 3u);
    for (const auto& c : clips) {
        EXPECT_GT(c->length(), 0.05f) << c->name;
        EXPECT_LT(c->length(), 0.5f) << c->name;
    }
}

// Keeps a pointer to the test's vector without owning it, so the vector has to outlive the calls
// made to the recorder.
struct Recorder : AudioOutput {
    std::vector<std::string>* seen;
    explicit Recorder(std::vector<std::string>* s) : seen(s) {}
    void playEvent(const std::string& path, const glm::vec3&) override { seen->push_back("event " + path); }
    void playClip(const AudioClip& clip, const glm::vec3&, float) override { seen->push_back("clip " + clip.name); }
};

TEST_F(Audio, RequestsAreRecordedAndHandedToTheInstalledOutput) {
    AudioClip knock;
    knock.name = "knock";
    audio::PlayOneShot("Impacts/Glass", {1, 2, 3});
    // An empty event name is not recorded, which leaves two requests in the log further down.
    audio::PlayOneShot("", {0, 0, 0});
    std::vector<std::string> seen;
    // setOutput hands back the output it replaces: nothing here, and the recorder at the end of
    // the test.
    EXPECT_FALSE(audio::setOutput(std::make_unique<Recorder>(&seen)));
    audio::PlayClip(knock, {4, 5, 6}, 0.5f);
    ASSERT_EQ(audio::requests().size(), 2u);
    EXPECT_EQ(audio::requests()[0].name, "Impacts/Glass");
    EXPECT_EQ(audio::requests()[0].position, glm::vec3(1, 2, 3));
    EXPECT_EQ(audio::requests()[1].kind, audio::Request::Kind::Clip);
    EXPECT_EQ(audio::requests()[1].volume, 0.5f);
    // The glass event was requested before the recorder was installed and is not passed on later,
    // so the clip is all it sees.
    EXPECT_EQ(seen, (std::vector<std::string>{"clip knock"}));
    EXPECT_TRUE(audio::setOutput(nullptr));
    EXPECT_FALSE(audio::output());
}

TEST_F(Audio, TheRequestLogKeepsOnlyTheNewest) {
    // Ten more than fit: e0 to e9 are pushed out, e10 becomes the oldest and the last has the
    // number kMaxRequests + 9.
    for (std::size_t i = 0; i < audio::kMaxRequests + 10; ++i) audio::PlayOneShot("e" + std::to_string(i), {});
    ASSERT_EQ(audio::requests().size(), audio::kMaxRequests);
    EXPECT_EQ(audio::requests().front().name, "e10");
    EXPECT_EQ(audio::requests().back().name, "e" + std::to_string(audio::kMaxRequests + 9));
    audio::clearRequests();
    EXPECT_TRUE(audio::requests().empty());
}

TEST_F(Audio, ClipPlayerPlaysAtItsObjectWhileOn) {
    Scene scene;
    SceneObject* o = scene.createObject("Speaker");
    o->transform().setPosition({7, 0, -1});
    auto* player = o->addComponent<AudioClipPlayer>();
    auto clip = std::make_shared<AudioClip>();
    clip->name = "knock";
    player->PlayOneShot(clip);
    player->PlayOneShot(nullptr);
    player->setEnabled(false);
    player->PlayOneShot(clip);
    // Only the first of the three calls counts, as a null clip and a switched-off player record
    // nothing.
    ASSERT_EQ(audio::requests().size(), 1u);
    EXPECT_EQ(audio::requests()[0].name, "knock");
    EXPECT_EQ(audio::requests()[0].position, glm::vec3(7, 0, -1));
}

}  // namespace
