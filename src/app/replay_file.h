#pragma once
// The replay file: what drives one run of the simulation, so that playing it back
// reproduces the run bit for bit.
//
// Little-endian binary, in this order:
//   magic "SBXREPLY", format version (u16)
//   header: program version, scene as chosen, the scene file's content hash (u64),
//           car name, cars driven (u32), flags (u8: scripted drivers, split screen),
//           seed (u32), fixed step (f32), state hash interval in steps (u32),
//           game time and latest fixed step time at the start (f64 each)
//   frame runs:  count (u32), then per run frames (u32), frame time (f32), time scale (f32)
//   controls:    count (u32), then per change step (u32), player slot (u8), acceleration,
//                brake/reverse, steering (f32 each), bits (u8: hand brake 1, boost 2)
//   commands:    count (u32), then per command frame (u32), step (u32), stage (u8),
//                player slot (u8), command (u8)
//   state hashes: count (u32), then one u64 after every `hashInterval` fixed steps
//   end mark "END!"
// Strings are a u32 length and that many bytes. Controls are stored only when they
// change, frames as runs of equal frame time and time scale.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/drive_script.h"
#include "vehicle/driver_commands.h"

namespace app {

inline constexpr char kReplayMagic[8] = {'S', 'B', 'X', 'R', 'E', 'P', 'L', 'Y'};
inline constexpr std::uint16_t kReplayFormatVersion = 1;

struct ReplayHeader {
    std::string programVersion;
    std::string scene;
    std::uint64_t sceneContentHash = 0;
    std::string car;
    std::uint32_t cars = 1;
    bool scripted = false;  // the player cars were driven by drive scripts
    bool split = false;
    std::uint32_t seed = 0;
    float fixedStep = 0.02f;
    std::uint32_t hashInterval = 5;
    double startTime = 0;       // the clock when the run began (a window run records each
    double startFixedTime = 0;  // scene from its load on, with the session's clock going on)
};

// Player cars a replay holds controls for: the cars driven, two in split screen.
std::uint32_t replaySlots(const ReplayHeader& header);

struct ReplayFrameRun {
    std::uint32_t frames = 0;
    float frameTime = 0;
    float timeScale = 1;
};

struct ReplayControls {
    std::uint32_t step = 0;  // from this fixed step on (0 = the first of the run)
    std::uint8_t slot = 0;   // player car
    DriverValues values;
};

// Where in the frame a command came: the input stage of `frame` (the player's keys),
// inside fixed step `step` (a scripted driver), or after the frame's fixed steps (given
// again at the input stage of the next frame).
// `Frame`: among the frame callbacks of `frame` (the game's own shortcuts that respawn or
// switch cars), given again after them.
enum class CommandStage : std::uint8_t { Input = 0, Step = 1, Late = 2, Frame = 3 };
// The commands of the Frame stage, in the command byte.
enum class SessionCommand : std::uint8_t { RespawnCars = 0, NextCar = 1 };
inline constexpr int kSessionCommandCount = 2;

struct ReplayCommand {
    std::uint32_t frame = 0;  // frames counted from 0, the first frame of the run
    std::uint32_t step = 0;
    CommandStage stage = CommandStage::Input;
    std::uint8_t slot = 0;
    vehicle::DriverCommand command = vehicle::DriverCommand::NextGear;  // in the other stages
    SessionCommand session = SessionCommand::RespawnCars;                // in the Frame stage
};

struct Replay {
    ReplayHeader header;
    std::vector<ReplayFrameRun> frames;
    std::vector<ReplayControls> controls;
    std::vector<ReplayCommand> commands;
    std::vector<std::uint64_t> hashes;

    std::uint64_t frameCount() const;
    double gameSeconds() const;  // the frames' times, scaled
};

std::vector<std::uint8_t> encodeReplay(const Replay& replay);
// Nullopt, with `error` naming what is wrong, for anything but a whole replay of
// this format: wrong magic or version, a count past the file's end, a truncated
// record, values out of range, bytes after the end mark.
std::optional<Replay> decodeReplay(const std::vector<std::uint8_t>& bytes, std::string& error);

bool writeReplayFile(const std::string& path, const Replay& replay, std::string& error);
std::optional<Replay> readReplayFile(const std::string& path, std::string& error);

}  // namespace app
