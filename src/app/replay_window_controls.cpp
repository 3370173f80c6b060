/*
 * Turns SDL events into calls on the viewer and the cameras, and once per window pass updates the
 * camera and the status line. Key presses act at once, while mouse motion is only added up in
 * handle and spent by update. Playing the frames is left to the viewer's advance, which is not
 * called here.
 */
#include "app/replay_window_controls.h"

#include <cstdio>

#include "engine/core/log.h"

namespace app {

// The viewer clamps the target: 5 s back from 3 s lands at 0. A failed restart is logged and the
// window goes on.
void ReplayWindowControls::seekBy(double seconds) {
    if (!viewer_.seek(viewer_.time() + seconds, error_)) engine::log::error("[Replay] " + error_);
}

void ReplayWindowControls::handle(const SDL_Event& e) {
    engine::Scene& scene = viewer_.runtime().scene();
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_RIGHT) looking_ = true;
    if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_RIGHT) looking_ = false;
    if (e.type == SDL_MOUSEMOTION && looking_) look_ += glm::vec2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
    // Repeats are dropped, so a held Space does not flip the pause again and again, nor a held
    // Left restart the run each time.
    if (e.type != SDL_KEYDOWN || e.key.repeat) return;
    switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_SPACE: viewer_.togglePause(); break;
        case SDL_SCANCODE_LEFTBRACKET: viewer_.slower(); break;
        case SDL_SCANCODE_RIGHTBRACKET: viewer_.faster(); break;
        case SDL_SCANCODE_PERIOD: viewer_.stepFrame(); break;
        case SDL_SCANCODE_LEFT: seekBy(-kSeekSeconds); break;
        case SDL_SCANCODE_RIGHT: seekBy(kSeekSeconds); break;
        case SDL_SCANCODE_HOME: seekBy(-viewer_.time()); break;
        case SDL_SCANCODE_C: cameras_.nextPlayerPreset(scene); break;
        case SDL_SCANCODE_V: cameras_.setMode(scene, ReplayCameras::Mode::Free); break;
        case SDL_SCANCODE_T: cameras_.setMode(scene, ReplayCameras::Mode::Trackside); break;
        case SDL_SCANCODE_F4:
            if (telemetryKey_) telemetryKey_();
            break;
        case SDL_SCANCODE_ESCAPE: quit_ = true; break;
        default: break;
    }
}

void ReplayWindowControls::update(double realSeconds) {
    if (cameras_.mode() == ReplayCameras::Mode::Free) {
        // Flying needs the keys' present state, not their press events. Opposite keys held
        // together cancel out.
        const Uint8* keys = SDL_GetKeyboardState(nullptr);
        auto held = [keys](SDL_Scancode c) { return keys && keys[c] ? 1.0f : 0.0f; };
        const glm::vec3 move(held(SDL_SCANCODE_D) - held(SDL_SCANCODE_A), held(SDL_SCANCODE_E) - held(SDL_SCANCODE_Q),
                             held(SDL_SCANCODE_W) - held(SDL_SCANCODE_S));
        constexpr float kDegreesPerPixel = 0.2f;
        // Motion is already a distance, so it is not scaled by time: 100 pixels turn 20 degrees.
        // Screen y grows downwards, hence the minus.
        cameras_.flyFree(move, look_.x * kDegreesPerPixel, -look_.y * kDegreesPerPixel, static_cast<float>(realSeconds));
    }
    // Cleared in every camera mode, so motion gathered under another camera does not swing the
    // free one when it is chosen.
    look_ = glm::vec2(0.0f);
    engine::Scene& scene = viewer_.runtime().scene();
    cameras_.update(scene);
    const bool parted = viewer_.player() && viewer_.player()->divergence();
    line_.show(scene, status(), parted ? engine::Color(1.0f, 0.45f, 0.35f, 1.0f) : engine::Color::white());
}

std::string ReplayWindowControls::status() const {
    char speed[16];
    // Slower speeds come from halving 1, so the reciprocal is a whole number: 0.125 prints as
    // 1/8x.
    if (viewer_.speed() >= 1.0) std::snprintf(speed, sizeof speed, "1x");
    else std::snprintf(speed, sizeof speed, "1/%.0fx", 1.0 / viewer_.speed());
    char head[160];
    std::snprintf(head, sizeof head, "REPLAY %.1f / %.1f s   %s%s   camera: %s", viewer_.time(), viewer_.duration(), speed,
                  viewer_.paused() ? "   paused" : viewer_.atEnd() ? "   end" : "", cameras_.modeName().c_str());
    std::string s = head;
    if (viewer_.player() && viewer_.player()->divergence()) s += "   PARTS FROM THE RECORDING at step " + std::to_string(*viewer_.player()->divergence());
    s += "      Space pause  [ ] speed  . frame  Left/Right 5 s  Home start  C V T cameras";
    return s;
}

}  // namespace app
