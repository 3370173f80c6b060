/*
 * Spends a budget of real seconds on recorded frames. advance fills the budget and plays each
 * frame it can pay for, while seek and stepFrame call playFrame directly and bypass it. restart
 * has to come first, since no frame plays without a player.
 */
#include "app/replay_viewer.h"

#include <algorithm>

#include "app/replay_options.h"
#include "app/session.h"
#include "engine/core/time.h"

namespace app {

ReplayViewer::ReplayViewer(engine::Runtime& runtime, Replay replay, Options options)
    : runtime_(runtime), replay_(std::move(replay)), options_(std::move(options)), duration_(replay_.gameSeconds()) {}

bool ReplayViewer::restart(std::string& error) {
    startReplayedRun(replay_.header);
    // The old player goes before the new one attaches, so two never feed the runtime at once. Cars
    // can be taken only after the scene is loaded.
    player_.reset();  // its hooks on the runtime fall silent
    player_.emplace(runtime_, replay_);
    if (!runtime_.loadSceneNow(replay_.header.scene, &error)) return false;
    applySessionOptions(runtime_, optionsOfReplay(options_, replay_.header));
    if (!player_->takeCars(error)) return false;
    time_ = 0;
    budget_ = 0;
    atEnd_ = false;
    return true;
}

bool ReplayViewer::playFrame() {
    if (!player_ || atEnd_) return false;
    float dt = 0;
    if (!player_->beginFrame(dt)) {
        atEnd_ = true;
        player_->finish();
        return false;
    }
    // beginFrame has just set the scale, so this must follow it: 0.02 s at scale 0.5 adds 0.01 s
    // of game time.
    time_ += static_cast<double>(dt) * engine::Time::timeScale();
    runtime_.frame(dt);
    return true;
}

int ReplayViewer::advance(double realSeconds) {
    if (paused_ || atEnd_) return 0;
    budget_ += std::max(0.0, realSeconds) * speed_;
    int played = 0;
    while (played < kMostFramesPerUpdate) {
        // The next frame's own length decides when it is due; peek at it through the recording.
        const std::optional<float> due = player_ ? player_->nextFrameTime() : std::nullopt;
        if (!due) {
            playFrame();  // marks the end
            break;
        }
        // The tolerance keeps rounding in the summed budget from delaying a frame that is due.
        if (budget_ + 1e-9 < *due) break;
        budget_ -= *due;
        if (!playFrame()) break;
        ++played;
    }
    if (played == kMostFramesPerUpdate) budget_ = 0;
    return played;
}

void ReplayViewer::slower() { speed_ = std::max(kSlowest, speed_ / 2); }
void ReplayViewer::faster() { speed_ = std::min(kFastest, speed_ * 2); }

void ReplayViewer::stepFrame() {
    paused_ = true;
    playFrame();
}

bool ReplayViewer::seek(double seconds, std::string& error) {
    seconds = std::clamp(seconds, 0.0, duration_);
    if (seconds < time_ && !restart(error)) return false;
    while (time_ + 1e-9 < seconds && playFrame()) {
    }
    budget_ = 0;
    return true;
}

}  // namespace app
