#pragma once
// Plays a Replay back into a runtime: the recorded frame times and time scales, the
// player cars' control values at every fixed step and their commands at the point of
// the frame they were given, and checks the state hash wherever the recording stored
// one, keeping the first fixed step at which the run parts from the recording.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/replay_file.h"
#include "engine/core/runtime.h"

namespace app {

// Why a replay cannot be played in this program with these options; empty when it can.
// `sceneChosen` is the --scene of the command line (empty: none given).
std::string replayRefusal(const Replay& replay, const std::string& sceneChosen);

class ReplayPlayer {
public:
    // Attach after the input devices, so that recorded commands of a frame's input stage
    // come after whatever the devices did.
    ReplayPlayer(engine::Runtime& runtime, Replay replay);
    ~ReplayPlayer();
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    const Replay& replay() const;
    // Once the recorded scene is loaded: prepares the player cars as the recorded run
    // did and gives them to the replay. False, with `error`, when a car is missing.
    bool takeCars(std::string& error);
    // The next frame's time; sets the recorded time scale. False after the last frame.
    bool beginFrame(float& frameTime);
    // The next frame's time without taking it; nullopt after the last frame.
    std::optional<float> nextFrameTime() const;
    std::uint64_t framesPlayed() const;
    std::uint64_t stepsPlayed() const;
    // Checks left at the end: a run with fewer steps than the recording parts from it too.
    void finish();
    // The first fixed step (from 0) whose state differs from the recording's.
    std::optional<std::uint64_t> divergence() const;
    std::string divergenceMessage() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace app
