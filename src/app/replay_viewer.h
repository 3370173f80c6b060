#pragma once
// Watching a replay: plays its recorded frames at a chosen speed against real time,
// pauses, steps one frame, and seeks. The simulation only runs forwards, so going
// back restarts the recorded run and plays it again, undrawn, up to the point.

#include <cstdint>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/replay_player.h"
#include "engine/core/runtime.h"

namespace app {

class ReplayViewer {
public:
    // Speeds from a frame every eighth of its time to the recorded pace.
    static constexpr double kSlowest = 0.125;
    static constexpr double kFastest = 1.0;
    static constexpr int kMostFramesPerUpdate = 8;  // a stalled display drops time, not frames

    ReplayViewer(engine::Runtime& runtime, Replay replay, Options options);

    // The recorded scene afresh, at its first frame. False, with `error`, when it cannot load.
    bool restart(std::string& error);
    // Plays the recorded frames that `realSeconds` of real time bring at the current speed
    // (none while paused); returns how many.
    int advance(double realSeconds);
    void togglePause() { paused_ = !paused_; }
    bool paused() const { return paused_; }
    void slower();
    void faster();
    double speed() const { return speed_; }
    // One recorded frame, and paused.
    void stepFrame();
    // To game time `seconds` of the replay (clamped to it), restarting for a point behind.
    bool seek(double seconds, std::string& error);

    double time() const { return time_; }  // game seconds played
    double duration() const { return duration_; }
    std::uint64_t frame() const { return player_ ? player_->framesPlayed() : 0; }
    bool atEnd() const { return atEnd_; }
    const ReplayPlayer* player() const { return player_ ? &*player_ : nullptr; }
    engine::Runtime& runtime() { return runtime_; }

private:
    bool playFrame();

    engine::Runtime& runtime_;
    Replay replay_;
    Options options_;
    std::optional<ReplayPlayer> player_;
    double speed_ = 1.0;
    bool paused_ = false;
    double budget_ = 0;  // real seconds owed to the recorded frames
    double time_ = 0;
    double duration_ = 0;
    bool atEnd_ = false;
};

}  // namespace app
