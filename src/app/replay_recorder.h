#pragma once
// Records what drives a run into a Replay while it runs: each frame's time and time
// scale, the player cars' control values after every fixed step, the commands their
// drivers give with the point of the frame they came at, and a state hash every
// `hashInterval` steps.

#include <memory>

#include "app/replay_file.h"
#include "engine/core/runtime.h"

namespace app {

class ReplayRecorder {
public:
    // Attach before the input devices attach, so that the recorder knows a frame's
    // input stage has begun before any key callback gives a command.
    ReplayRecorder(engine::Runtime& runtime, ReplayHeader header);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Call before each runtime.frame(frameTime).
    void beginFrame(float frameTime);
    // The replay so far (a window run saves it while it goes on).
    const Replay& replay() const;
    ReplayHeader& header();
    bool save(const std::string& path, std::string& error) const;

private:
    struct State;
    std::shared_ptr<State> state_;  // shared with the runtime's hooks, which outlive no runtime
};

}  // namespace app
