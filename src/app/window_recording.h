#pragma once
// A window session keeps a replay of the driving scene it is in, from the scene's
// load on: F9 saves it (to --record FILE, else to the replays folder beside the
// preferences), a big impact offers it, and with --record the last one is saved
// when the window closes. The menu is not recorded.

#include <cstdint>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "app/command_line.h"
#include "app/replay_recorder.h"
#include "app/screen_text.h"
#include "engine/core/runtime.h"

namespace app {

class WindowRecording {
public:
    static constexpr float kBigImpactSpeedChange = 8.0f;  // m/s lost or gained within one frame
    static constexpr float kPromptSeconds = 6.0f;         // real seconds the offer stays
    static constexpr double kLongestRecording = 2 * 3600;  // game seconds; then recording stops

    explicit WindowRecording(Options options);

    // Before each runtime.frame(frameTime).
    void beforeFrame(engine::Runtime& runtime, float frameTime);
    // After it: the offer after a big impact, F9.
    void afterFrame(engine::Runtime& runtime);
    // Saves the replay so far; the file's path in `where`.
    bool save(std::string& where, std::string& error);
    bool recording() const { return recorder_.has_value(); }
    bool bigImpactSeen() const { return impactSeen_; }
    // At the window's close: with --record, the replay is saved there.
    bool finish(std::string& error);

private:
    void start(engine::Runtime& runtime);

    Options options_;
    std::optional<ReplayRecorder> recorder_;
    std::uint64_t sceneLoads_ = 0;
    bool firstScene_ = true;  // the command line's car and drive options belong to it
    double recorded_ = 0;
    glm::vec3 lastVelocity_{0.0f};
    bool haveVelocity_ = false;
    bool impactSeen_ = false;
    float messageUntil_ = -1.0f;
    bool f9WasDown_ = false;
    ScreenText message_{"ReplayMessage", 0.0f, 22.0f};
    engine::Subscription pauseMenuSave_;
    bool saveAsked_ = false;  // by the pause menu's button
};

}  // namespace app
