#include "app/window_runner.h"

#include "app/session.h"

#include "engine/audio/audio_service.h"
#include "engine/audio/openal_output.h"
#include "engine/input/input_system.h"
#include "engine/input/sdl_input_translator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include <SDL.h>

#include "app/headless_runner.h"
#include "app/key_script.h"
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
            next_ = now;
            return;
        }
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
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
    engine::registerRenderTypes();
    engine::registerUiTypes();
    engine::Time::reset();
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
    config.resizable = !capture;
    auto window = engine::platform::Window::open(config, why);
    if (!window) return fail(1, "cannot open a window: " + why + " (use --headless, or scripts/screenshot where there is no display)");
    auto gl = engine::gl::GlRenderer::create(why);
    if (!gl) return fail(1, "cannot draw: " + why);
    engine::gl::GlRenderer* glRenderer = gl.get();

    std::string scene = options.scene;
    if (scene.empty()) {
        const auto& build = engine::resources().buildScenes();
        if (build.empty()) return fail(2, "the build's scene list is empty");
        scene = build.front();
    }

    // Declared before the runtime: the scene's drivers let go of it when they are destroyed.
    engine::input::InputSystem input;
    engine::input::SdlInputTranslator translator(input);
    translator.addDesktopDevices();
    translator.initGameControllers();
    // No sound device (a machine without sound, CI): one line, and the game runs silent.
    struct OutputGuard {
        ~OutputGuard() { engine::audio::setOutput(nullptr); }
    } outputGuard;
    if (std::string audioWhy; auto out = engine::OpenAlOutput::openDevice(audioWhy))
        engine::audio::setOutput(std::move(out));
    else
        engine::log::info("[Audio] " + audioWhy + ": the game runs silent");
    engine::Runtime runtime;
    engine::platform::Window* w = window.get();
    engine::Subscription pointerFeed = w->events.subscribe([w](const SDL_Event& e) {
        engine::platform::feedPointer(engine::pointerInput(), e, w->size(), w->drawableSize());
    });
    engine::Subscription inputFeed = w->events.subscribe([&translator](const SDL_Event& e) { translator.handle(e); });
    runtime.addHook(engine::Runtime::Hook::Input, [w] { w->pollEvents(); });
    if (!options.keys.empty()) {
        auto keys = loadKeyScript(options.keys, why);
        if (!keys) return fail(2, why);
        installKeyScript(runtime, input, std::move(*keys));
    }
    input.attach(runtime);  // after the events of the frame are in
    engine::installWidgetInput(runtime);
    auto renderer = engine::installRenderer(runtime, std::move(gl));

    std::string loadError;
    if (!runtime.loadSceneNow(scene, &loadError)) return fail(2, loadError);
    applySessionOptions(runtime, options);
    if (std::string driveError; !applyDriveOptions(runtime, options, driveError)) return fail(2, driveError);

    const float fixedDt = options.frameDt.value_or(engine::Time::fixedDeltaTime());
    const std::uint64_t captureFrames = capture ? std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::llround(options.seconds / fixedDt))) : 0;
    FramePacer pacer;
    WindowRunStats s;
    double totalMs = 0.0;
    std::vector<double> allMs, steadyMs;
    const auto runStart = Clock::now();
    auto last = Clock::now();
    double gameSeconds = 0.0;
    engine::platform::clearQuitRequest();
    while (!w->quitRequested() && !engine::platform::quitRequested()) {
        const auto start = Clock::now();
        float dt = fixedDt;
        if (!capture && !options.frameDt) dt = static_cast<float>(std::chrono::duration<double>(start - last).count());
        last = start;
        runtime.frame(s.frames == 0 && !capture && !options.frameDt ? fixedDt : dt);
        engine::audio::update(dt);
        ++s.frames;
        gameSeconds += dt;
        const bool lastFrame = capture ? s.frames >= captureFrames : (options.secondsGiven && gameSeconds >= options.seconds);
        const bool numbered = capture && options.screenshotEvery && s.frames % options.screenshotEvery == 0;
        // Encoding and writing the file is the capture's cost, not the game's: left out of the frame's time.
        auto captureStart = Clock::now();
        if (capture && (lastFrame || numbered)) {
            std::vector<std::uint8_t> pixels;
            glm::ivec2 size;
            if (!glRenderer->readPixels(pixels, size)) return fail(1, "cannot read the frame back from the GPU");
            captureStart = Clock::now();
            if (numbered && !engine::writePng(numberedScreenshot(options.screenshot, s.frames), size, pixels, why))
                return fail(1, why);
            if (lastFrame && !engine::writePng(options.screenshot, size, pixels, why)) return fail(1, why);
        }
        const auto captureEnd = Clock::now();
        w->swap();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start - (captureEnd - captureStart)).count();
        totalMs += ms;
        s.worstFrameMs = std::max(s.worstFrameMs, ms);
        allMs.push_back(ms);
        if (std::chrono::duration<double>(start - runStart).count() >= 1.0) steadyMs.push_back(ms);
        if (lastFrame) break;
        if (!capture) pacer.wait();
    }
    s.meanFrameMs = s.frames ? totalMs / static_cast<double>(s.frames) : 0.0;
    std::vector<double>& steady = steadyMs.empty() ? allMs : steadyMs;
    if (!steady.empty()) {
        s.worstSteadyFrameMs = *std::max_element(steady.begin(), steady.end());
        std::nth_element(steady.begin(), steady.begin() + static_cast<std::ptrdiff_t>(steady.size() / 2), steady.end());
        s.medianFrameMs = steady[steady.size() / 2];
    }
    if (stats) *stats = s;
    return 0;
}

}  // namespace app
