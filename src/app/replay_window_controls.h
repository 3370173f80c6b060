#pragma once
// The keys and mouse of a replay in the window, and its status line:
//   Space pause      [ ] slower / faster (1/8 to 1)      . one frame (paused)
//   Left / Right     5 s back / ahead (back restarts the run and plays up to the point)
//   Home             from the start
//   C                the player's camera presets      V free camera      T trackside cameras
//   W A S D, Q E     fly the free camera; right mouse button held: look around
//   F4               the telemetry overlay
//   Escape           quit

#include <functional>
#include <string>

#include <SDL.h>

#include "app/replay_cameras.h"
#include "app/replay_viewer.h"
#include "app/screen_text.h"

namespace app {

class ReplayWindowControls {
public:
    static constexpr double kSeekSeconds = 5.0;

    explicit ReplayWindowControls(ReplayViewer& viewer) : viewer_(viewer) {}

    void handle(const SDL_Event& e);
    // Once per pass of the window loop, before drawing: flies the free camera with the
    // keys held, follows the car, and writes the status line.
    void update(double realSeconds);
    bool quitRequested() const { return quit_; }
    // F4: the game hears no keys during a replay, so the viewer passes this one on.
    void onTelemetryKey(std::function<void()> fn) { telemetryKey_ = std::move(fn); }
    std::string status() const;
    ReplayCameras& cameras() { return cameras_; }

private:
    void seekBy(double seconds);

    ReplayViewer& viewer_;
    ReplayCameras cameras_;
    ScreenText line_{"ReplayStatus", 1.0f, 18.0f};
    bool quit_ = false;
    bool looking_ = false;
    glm::vec2 look_{0.0f};  // mouse motion since the last update, pixels
    std::string error_;
    std::function<void()> telemetryKey_;
};

}  // namespace app
