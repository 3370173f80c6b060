// Replay files survive a round trip exactly, and a damaged or foreign file is refused
// with a message, never read past its end or trusted for a count it cannot hold.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/replay_file.h"

namespace {

// Builds one small replay by hand, turns it into bytes and checks that decoding gives the same
// records back, that each shorter prefix is refused, and that patched bytes are refused with a
// fitting message. The patches are aimed by arithmetic on the sample's layout, so the strings, the
// two frame runs and the control records set here decide where they land. Changing those means
// checking the offsets in the damage table as well. The last test sends the same sample through a
// file on disk.
app::Replay sampleReplay() {
    app::Replay r;
    r.header.programVersion = "sandbox test";
    r.header.scene = "crash_test";
    r.header.sceneContentHash = 0x1234567890abcdefull;
    r.header.car = "hatchback";
    r.header.cars = 2;
    r.header.scripted = true;
    r.header.seed = 77;
    r.header.hashInterval = 5;
    r.header.startTime = 12.5;
    r.header.startFixedTime = 12.48;
    r.frames = {{600, 1.0f / 60.0f, 1.0f}, {3, 0.033f, 0.5f}};
    app::DriverValues v;
    v.acceleration = 1.0f;
    v.horizontal = -0.25f;
    v.handBrake = true;
    r.controls = {{0, 0, {}}, {0, 1, v}, {40, 0, v}};
    r.commands = {{3, 2, app::CommandStage::Step, 1, vehicle::DriverCommand::NextGear},
                  {9, 7, app::CommandStage::Input, 0, vehicle::DriverCommand::Alarm},
                  {12, 9, app::CommandStage::Frame, 0, vehicle::DriverCommand::NextGear, app::SessionCommand::NextCar}};
    r.hashes = {1, 2, 0xffffffffffffffffull};
    return r;
}

// Copies through memcpy because the offsets need not be multiples of four: the first name length
// sits at 10. The caller must keep at + 4 within the size of the vector.
void putU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

// Where the frame run count sits in the sample's bytes.
std::size_t frameCountOffset(const app::Replay& r) {
    // Eight bytes of magic and two of format number come first, and each of the three strings has
    // a four-byte length in front. For the sample, with strings of 12, 10 and 9 characters, the
    // sum is 94. The car count starts 33 bytes earlier, at 61, which the "no cars" row relies on.
    return 8 + 2 + (4 + r.header.programVersion.size()) + (4 + r.header.scene.size()) + 8 + (4 + r.header.car.size()) + 4 + 1 + 4 +
           4 + 4 + 16;
}

TEST(ReplayFile, RoundTripKeepsEveryRecord) {
    const app::Replay r = sampleReplay();
    std::string error;
    const auto back = app::decodeReplay(app::encodeReplay(r), error);
    // Ends the test on failure, since the lines below dereference the result.
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->header.programVersion, r.header.programVersion);
    EXPECT_EQ(back->header.scene, r.header.scene);
    EXPECT_EQ(back->header.sceneContentHash, r.header.sceneContentHash);
    EXPECT_EQ(back->header.car, r.header.car);
    EXPECT_EQ(back->header.cars, 2u);
    EXPECT_TRUE(back->header.scripted);
    EXPECT_FALSE(back->header.split);
    EXPECT_EQ(back->header.seed, 77u);
    EXPECT_EQ(back->header.startTime, 12.5);
    EXPECT_EQ(back->header.startFixedTime, 12.48);
    ASSERT_EQ(back->frames.size(), 2u);
    EXPECT_EQ(back->frames[1].frames, 3u);
    EXPECT_EQ(back->frames[1].timeScale, 0.5f);
    EXPECT_EQ(back->frameCount(), 603u);
    // 600 frames of 1/60 s at full speed make 10 s, and three of 0.033 s at half speed add 0.0495
    // s. The tolerance covers the frame times being stored as floats.
    EXPECT_NEAR(back->gameSeconds(), 10.0 + 3 * 0.033 * 0.5, 1e-5);
    ASSERT_EQ(back->controls.size(), 3u);
    EXPECT_EQ(back->controls[1].values.horizontal, -0.25f);
    EXPECT_TRUE(back->controls[2].values.handBrake);
    EXPECT_FALSE(back->controls[2].values.boost);
    EXPECT_EQ(back->controls[2].step, 40u);
    ASSERT_EQ(back->commands.size(), 3u);
    EXPECT_EQ(back->commands[0].stage, app::CommandStage::Step);
    EXPECT_EQ(back->commands[1].command, vehicle::DriverCommand::Alarm);
    EXPECT_EQ(back->commands[2].stage, app::CommandStage::Frame);
    EXPECT_EQ(back->commands[2].session, app::SessionCommand::NextCar);
    EXPECT_EQ(back->hashes, r.hashes);
}

TEST(ReplayFile, EveryTruncationIsRefused) {
    const std::vector<std::uint8_t> whole = app::encodeReplay(sampleReplay());
    // The full length is left out of the loop, because that one has to decode.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        std::string error;
        EXPECT_FALSE(app::decodeReplay(cut, error)) << "cut to " << n << " bytes";
        EXPECT_FALSE(error.empty());
    }
}

struct Damage {
    const char* what;
    void (*apply)(std::vector<std::uint8_t>&, const app::Replay&);
    const char* message;  // part of the error
};

// With the run count at 94, the control count comes after that count's 4 bytes and two runs of 12,
// at 122. The slot row goes on past the control count, one record of 18 bytes and the next
// record's 4-byte step, to 148.
const Damage kDamages[] = {
    {"wrong magic", [](auto& b, const auto&) { b[0] = 'X'; }, "not a replay"},
    {"newer format", [](auto& b, const auto&) { b[8] = 9; }, "replay format 9"},
    {"huge frame count", [](auto& b, const auto& r) { putU32(b, frameCountOffset(r), 0xffffffffu); }, "frame count"},
    {"huge control count",
     [](auto& b, const auto& r) { putU32(b, frameCountOffset(r) + 4 + 2 * 12, 0x7fffffffu); }, "control count"},
    {"huge name length", [](auto& b, const auto&) { putU32(b, 10, 0xfffffff0u); }, "header"},
    {"bytes after the end", [](auto& b, const auto&) { b.push_back(0); }, "follow the end"},
    {"no cars", [](auto& b, const auto& r) { putU32(b, frameCountOffset(r) - 33, 0); }, "out of range"},
    {"a slot past the cars",
     [](auto& b, const auto& r) { b[frameCountOffset(r) + 4 + 2 * 12 + 4 + 18 + 4] = 7; }, "control record"},
    {"a frame time of NaN",
     [](auto& b, const auto& r) {
         const float nan = std::numeric_limits<float>::quiet_NaN();
         // Skips the run count and the first run's number of frames, 4 bytes each, to reach its
         // frame time: 94 + 8 = 102.
         std::memcpy(b.data() + frameCountOffset(r) + 8, &nan, 4);
     },
     "frame time"},
};

TEST(ReplayFile, DamagedFilesAreRefusedWithTheReason) {
    const app::Replay r = sampleReplay();
    for (const Damage& d : kDamages) {
        std::vector<std::uint8_t> bytes = app::encodeReplay(r);
        d.apply(bytes, r);
        std::string error;
        EXPECT_FALSE(app::decodeReplay(bytes, error)) << d.what;
        // Ties the refusal to the intended check; without it a patch that landed on another field
        // could still pass.
        EXPECT_NE(error.find(d.message), std::string::npos) << d.what << ": " << error;
    }
}

TEST(ReplayFile, FilesAreWrittenWholeAndReadBack) {
    const auto path = std::filesystem::temp_directory_path() / "replay_file_test.rpl";
    std::string error;
    ASSERT_TRUE(app::writeReplayFile(path.string(), sampleReplay(), error)) << error;
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
    const auto back = app::readReplayFile(path.string(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->hashes, sampleReplay().hashes);

    EXPECT_FALSE(app::readReplayFile((path.parent_path() / "no_such.rpl").string(), error));
    EXPECT_NE(error.find("no such file"), std::string::npos) << error;
    EXPECT_FALSE(app::readReplayFile(path.parent_path().string(), error)) << "a folder is no replay";
    // Writing into a folder that does not exist has to fail rather than create the folder.
    EXPECT_FALSE(app::writeReplayFile((path.parent_path() / "no_folder" / "x.rpl").string(), sampleReplay(), error));
    std::filesystem::remove(path);
}

}  // namespace
