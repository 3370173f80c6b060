/*
 * Runs a whole window session: it sets up the window, renderer, input and sound, loads a scene or
 * a replay, and then loops until something asks to quit or the run's length is reached. Events
 * pass from the window to the pointer, the input devices and the replay controls, after which a
 * frame is simulated, drawn, perhaps captured, swapped and timed. The order of the declarations is
 * part of the design, since locals are destroyed in reverse and later objects refer to earlier
 * ones. Captures use a fixed step and a frame count, while ordinary runs follow the real clock.
 */
#include "app/window_runner.h"

#include "app/session.h"

#include "engine/audio/audio_service.h"
#include "engine/audio/openal_output.h"
#include "engine/input/input_system.h"
#include "engine/input/sdl_input_translator.h"
#include "engine/input/touchscreen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include <SDL.h>

#include "app/desktop_tilt.h"
#include "app/headless_runner.h"
#include "app/key_script.h"
#include "app/mouse_as_touch.h"
#include "app/replay_player.h"
#include "app/replay_viewer.h"
#include "app/replay_window_controls.h"
#include "app/start_scene.h"
#include "app/telemetry_overlay_host.h"
#include "app/window_recording.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"
#include "engine/platform/window_pointer.h"
#include "engine/platform/window_settings.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/quality.h"
#include "engine/render/render_loop.h"
#include "engine/render/render_types.h"
#include "engine/render/screenshot.h"
#include "engine/ui/pointer_dispatcher.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/ui_types.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

// Sleeps until the next frame is due when a target frame rate is set.
class FramePacer {
public:
    void wait() {
        const int fps = engine::platform::targetFrameRate();
        const auto now = Clock::now();
        if (fps <= 0) {
            // Keeping the deadline current while there is no limit means that a limit set later
            // starts counting from that moment.
            next_ = now;
            return;
        }
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        // Deadlines advance by whole periods rather than from the time of waking, so small delays
        // do not add up. At 50 fps, a deadline of 120 ms met at 130 returns at once and the next
        // stays at 140; met at 145, it is more than a period late and counting restarts there.
        next_ += period;
        // After a stall, start counting again rather than rushing to catch up.
        if (next_ < now - period) next_ = now;
        std::this_thread::sleep_until(next_);
    }

private:
    Clock::time_point next_ = Clock::now();
};

}  // namespace

std::string numberedScreenshot(const std::string& file, std::uint64_t frame) {
    // Numbers are padded to six digits so that names sort in frame order; a longer number simply
    // takes more digits, and the buffer holds the largest 64-bit value.
    char digits[32];
    std::snprintf(digits, sizeof digits, "-%06llu", static_cast<unsigned long long>(frame));
    const std::filesystem::path p(file);
    return (p.parent_path() / (p.stem().string() + digits + p.extension().string())).string();
}

std::string formatStats(const WindowRunStats& s) {
    char buf[192];
    std::snprintf(buf, sizeof buf, "frames=%llu meanFrameMs=%.2f worstFrameMs=%.2f medianFrameMs=%.2f worstAfterFirstSecondMs=%.2f",
                  static_cast<unsigned long long>(s.frames), s.meanFrameMs, s.worstFrameMs, s.medianFrameMs, s.worstSteadyFrameMs);
    return buf;
}

int runWindowed(const Options& options, WindowRunStats* stats, std::string* error) {
    auto fail = [&](int status, const std::string& why) {
        if (error) *error = why;
        return status;
    };
    registerAllTypes();
    std::optional<Replay> replay;
    if (!options.replay.empty()) {
        std::string refused;
        // The one string serves two purposes: the reason the file could not be read, or, once it
        // is read, the reason this replay cannot be played. Empty means that it can go ahead.
        replay = readReplayFile(options.replay, refused);
        if (replay) refused = replayRefusal(*replay, options.scene);
        if (!refused.empty()) return fail(2, replay ? "cannot play " + options.replay + ": " + refused : refused);
    }
    engine::registerRenderTypes();
    engine::registerUiTypes();
    engine::Time::reset();
    // Seeding happens before any scene is loaded, so random numbers drawn during the load follow
    // from the seed as well. Without a given seed it is 0, not a random one.
    engine::seedGlobalRandom(options.seed.value_or(0));
    if (options.qualityLevel) engine::quality::setLevel(*options.qualityLevel);

    const bool capture = !options.screenshot.empty();
    if (capture) {
        // A capture is a fixed-step replay: no reason to wait for the display.
        engine::platform::setVsync(false);
        engine::platform::setTargetFrameRate(-1);
    }
    std::string why;
    engine::platform::WindowConfig config;
    config.width = options.windowWidth;
    config.height = options.windowHeight;
    // A capture keeps its window size fixed, so the user cannot resize it between images.
    config.resizable = !capture;
    auto window = engine::platform::Window::open(config, why);
    if (!window) return fail(1, "cannot open a window: " + why + " (use --headless, or scripts/screenshot where there is no display)");
    auto gl = engine::gl::GlRenderer::create(why);
    if (!gl) return fail(1, "cannot draw: " + why);
    // Ownership of the renderer moves to the installed render loop further down; this plain
    // pointer stays behind for reading pixels back.
    engine::gl::GlRenderer* glRenderer = gl.get();

    // The scene is resolved even when a replay is given, so a failure here ends the run in both
    // cases; the result is loaded only when no replay is watched.
    const std::optional<std::string> scene = startScene(options, RunKind::Window, why);
    if (!scene) return fail(2, why);

    // Declared before the runtime: the scene's drivers let go of it when they are destroyed.
    engine::input::InputSystem input;
    engine::input::SdlInputTranslator translator(input);
    // The forced platform setting is global, so the guard puts the earlier value back on every way
    // out of this function, the early failures included.
    struct MobileGuard {
        bool was = engine::platform::isMobilePlatform();
        ~MobileGuard() { engine::platform::setForceMobile(was); }
    } mobileGuard;
    if (options.mobile) engine::platform::setForceMobile(true);  // before the devices: a phone has no mouse
    translator.addDesktopDevices();
    translator.initGameControllers();
    // No sound device (a machine without sound, CI): one line, and the game runs silent.
    struct OutputGuard {
        // The guard is declared before the runtime and so acts after the runtime is destroyed: the
        // sound output is still there while the scene is taken down.
        ~OutputGuard() { engine::audio::setOutput(nullptr); }
    } outputGuard;
    if (std::string audioWhy; auto out = engine::OpenAlOutput::openDevice(audioWhy))
        engine::audio::setOutput(std::move(out));
    else
        engine::log::info("[Audio] " + audioWhy + ": the game runs silent");
    engine::Runtime runtime;
    engine::platform::Window* w = window.get();
    // This stands before the subscription that refers to it, so the subscription ends first.
    std::optional<MouseAsTouch> mouseTouch;
    if (options.mobile)
        mouseTouch.emplace(input.touchscreen() ? *input.touchscreen() : input.addTouchscreen(), engine::pointerInput());
    engine::Subscription pointerFeed = w->events.subscribe([w, &mouseTouch](const SDL_Event& e) {
        // Fingers reach the widgets from the translator below, under the touch screen's ids.
        if (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERMOTION || e.type == SDL_FINGERUP) return;
        // When the mouse plays the part of a finger, an event it has used must not reach the
        // widgets a second time as a mouse event.
        if (mouseTouch && mouseTouch->handle(e, w->size(), w->drawableSize())) return;
        engine::platform::feedPointer(engine::pointerInput(), e, w->size(), w->drawableSize());
    });
    // The widgets name a finger as the touch screen does, so a button can tell when its finger lifts.
    engine::Subscription fingerFeed = translator.fingers.subscribe([](const engine::input::SdlInputTranslator::Finger& f) {
        if (f.phase == engine::input::TouchPhase::Began) engine::pointerInput().press(f.touchId, f.position);
        else if (f.phase == engine::input::TouchPhase::Moved) engine::pointerInput().move(f.touchId, f.position);
        else {
            // A lifted finger, unlike a mouse, is no longer anywhere on the screen, so its release
            // is followed by a leave.
            engine::pointerInput().release(f.touchId, f.position);
            engine::pointerInput().leave(f.touchId);
        }
    });
    // A replay's keys are the viewer's: the game hears none of them (its drivers are the recording's).
    const bool watching = replay.has_value();
    engine::Subscription inputFeed = w->events.subscribe([&translator, watching](const SDL_Event& e) {
        // Only keyboard and mouse events are held back here. The pointer subscription above is
        // separate, so the mouse still reaches the widgets during a replay.
        if (watching && (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT || e.type == SDL_MOUSEMOTION ||
                         e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEWHEEL))
            return;
        translator.handle(e);
    });
    // Polling is registered ahead of the key script, the tilt and the input system, so that the
    // frame's window events come in first.
    runtime.addHook(engine::Runtime::Hook::Input, [w] { w->pollEvents(); });
    if (!options.keys.empty()) {
        auto keys = loadKeyScript(options.keys, why);
        if (!keys) return fail(2, why);
        installKeyScript(runtime, input, std::move(*keys));
    }
    // A desktop as a phone: the bracket keys tilt it when it has no sensor of its own.
    std::optional<DesktopTilt> tilt;
    // The sensors are tried only in a mobile run. The keyboard stands in when that attempt returns
    // false and a keyboard exists.
    if (options.mobile && !translator.initSensors() && input.keyboard()) {
        tilt.emplace(*input.keyboard(), input.addAccelerometer());
        // Unscaled time lets the tilt respond at the same rate when the game is slowed or paused.
        runtime.addHook(engine::Runtime::Hook::Input, [&tilt] { tilt->update(engine::Time::unscaledDeltaTime()); });
    }
    input.attach(runtime);  // after the events of the frame are in
    engine::installWidgetInput(runtime);
    std::optional<ReplayViewer> viewer;
    std::optional<ReplayWindowControls> controls;
    engine::Subscription viewerKeys;
    if (replay) {
        // The replay's content moves into the viewer here, so the code below tests the viewer and
        // not the replay.
        viewer.emplace(runtime, std::move(*replay), options);
        controls.emplace(*viewer);
        viewerKeys = w->events.subscribe([&controls](const SDL_Event& e) { controls->handle(e); });
    }
    auto renderer = engine::installRenderer(runtime, std::move(gl));

    // The recorder is created in both modes, but only the branch without a viewer feeds it frames,
    // so watching a replay records nothing.
    WindowRecording recording(options);
    TelemetryOverlayHost telemetryOverlay;
    if (controls) controls->onTelemetryKey([&telemetryOverlay] { telemetryOverlay.toggle(); });
    if (viewer) {
        std::string replayError;
        if (!viewer->restart(replayError)) return fail(2, replayError);
    } else {
        std::string loadError;
        // The scene must be in place before the session and drive options are applied to the
        // runtime.
        if (!runtime.loadSceneNow(*scene, &loadError)) return fail(2, loadError);
        applySessionOptions(runtime, options);
        if (std::string driveError; !applyDriveOptions(runtime, options, driveError)) return fail(2, driveError);
    }

    const float fixedDt = options.frameDt.value_or(engine::Time::fixedDeltaTime());
    // The length becomes a count of frames: 2 s at a step of 0.02 s is 100. Rounding keeps a
    // quotient such as 99.999 from losing a frame, and even a length of zero gives one frame to
    // capture.
    const std::uint64_t captureFrames = capture ? std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::llround(options.seconds / fixedDt))) : 0;
    FramePacer pacer;
    WindowRunStats s;
    double totalMs = 0.0;
    std::vector<double> allMs, steadyMs;
    const auto runStart = Clock::now();
    auto last = Clock::now();
    double gameSeconds = 0.0;
    // A quit request left over from before the loop would otherwise end the run before its first
    // frame.
    engine::platform::clearQuitRequest();
    while (!w->quitRequested() && !engine::platform::quitRequested()) {
        const auto start = Clock::now();
        float dt = fixedDt;
        // The time runs from the start of one pass to the start of the next, so swapping and
        // pacing are included. Captures and runs with a given frame time keep the fixed step.
        if (!capture && !options.frameDt) dt = static_cast<float>(std::chrono::duration<double>(start - last).count());
        last = start;
        if (viewer) {
            // The replay's own frames, as many as the real time brings at its speed; the
            // view is drawn every pass, so a paused or slowed replay can still be looked round.
            const double real = s.frames == 0 && !capture ? fixedDt : dt;
            w->pollEvents();  // the viewer's keys even when no frame of the game runs
            telemetryOverlay.update(runtime);
            controls->update(real);
            // When no game frame was due, the scene is drawn directly, so the swap below still has
            // a fresh picture to show.
            if (viewer->advance(real) == 0) renderer->draw(runtime.scene());
        } else {
            // On the first pass hardly any time has gone by since the clock was read, so the fixed
            // step is used in place of a step close to zero.
            const float frameDt = s.frames == 0 && !capture && !options.frameDt ? fixedDt : dt;
            telemetryOverlay.update(runtime);
            recording.beforeFrame(runtime, frameDt);
            runtime.frame(frameDt);
            recording.afterFrame(runtime);
        }
        engine::audio::update(dt);
        ++s.frames;
        gameSeconds += dt;
        // A capture ends by frame count and other runs by elapsed seconds, but only if a length
        // was given; otherwise the session lasts until someone quits.
        bool lastFrame = capture ? s.frames >= captureFrames : (options.secondsGiven && gameSeconds >= options.seconds);
        if (controls && controls->quitRequested()) lastFrame = true;
        // The counter has already been raised, so an interval of 60 picks the frames numbered 60,
        // 120 and so on. Testing the interval first avoids a division by zero.
        const bool numbered = capture && options.screenshotEvery && s.frames % options.screenshotEvery == 0;
        // Encoding and writing the file is the capture's cost, not the game's: left out of the frame's time.
        auto captureStart = Clock::now();
        if (capture && (lastFrame || numbered)) {
            std::vector<std::uint8_t> pixels;
            glm::ivec2 size;
            // Pixels have to be read before the swap, after which the back buffer's content is
            // undefined.
            if (!glRenderer->readPixels(pixels, size)) return fail(1, "cannot read the frame back from the GPU");
            // The clock restarts after the read, so reading back counts as frame time and only the
            // PNG work is subtracted.
            captureStart = Clock::now();
            if (numbered && !engine::writePng(numberedScreenshot(options.screenshot, s.frames), size, pixels, why))
                return fail(1, why);
            // A last frame that also falls on the interval is written twice, once under its number
            // and once under the plain name.
            if (lastFrame && !engine::writePng(options.screenshot, size, pixels, why)) return fail(1, why);
        }
        const auto captureEnd = Clock::now();
        w->swap();
        // The swap, with any wait for vertical sync, is part of the measured time. The pacer's
        // sleep comes later and is not.
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start - (captureEnd - captureStart)).count();
        totalMs += ms;
        s.worstFrameMs = std::max(s.worstFrameMs, ms);
        allMs.push_back(ms);
        if (std::chrono::duration<double>(start - runStart).count() >= 1.0) steadyMs.push_back(ms);
        if (lastFrame) break;
        if (!capture) pacer.wait();
    }
    s.meanFrameMs = s.frames ? totalMs / static_cast<double>(s.frames) : 0.0;
    // This is a reference, so the partial sort below reorders the samples in place; the mean was
    // taken from a running total and does not depend on their order.
    std::vector<double>& steady = steadyMs.empty() ? allMs : steadyMs;
    if (!steady.empty()) {
        s.worstSteadyFrameMs = *std::max_element(steady.begin(), steady.end());
        // Only the middle element needs to be in its sorted place. For an even count the upper of
        // the two middle values is taken: 10, 12, 16 and 20 give 16.
        std::nth_element(steady.begin(), steady.begin() + static_cast<std::ptrdiff_t>(steady.size() / 2), steady.end());
        s.medianFrameMs = steady[steady.size() / 2];
    }
    // The figures are handed over before the recording is saved, so the caller has them even if
    // that save fails.
    if (stats) *stats = s;
    if (std::string saveError; !recording.finish(saveError)) return fail(1, saveError);
    // A replay that drifted from its recording gives a warning only; the exit status remains 0.
    if (viewer && viewer->player() && viewer->player()->divergence()) engine::log::warning("[Replay] " + viewer->player()->divergenceMessage());
    return 0;
}

}  // namespace app
