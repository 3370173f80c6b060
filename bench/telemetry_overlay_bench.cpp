// What the telemetry overlay (F4) costs a frame of the proving ground in a window at
// 1280x720, the car driving about: frames with the overlay shown and hidden, taken in
// turns so that both meet the same scene, and the overlay's own refresh of its widgets.
// Needs a display; without a GPU run it under a virtual one:
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" build/bench/bench_telemetry_overlay_bench
// "overlayMs" is the difference of the medians, "refreshMs" the median refresh.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app/headless_runner.h"
#include "app/command_line.h"
#include "app/player_car.h"
#include "app/scripted_driver.h"
#include "ui/telemetry_overlay.h"
#include "app/session.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/platform/window.h"
#include "engine/platform/window_settings.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/render_loop.h"
#include "engine/render/render_types.h"
#include "engine/ui/ui_types.h"
#include "support/bench_window.h"
#include "vehicle/car_controller.h"

namespace {

constexpr float kStep = 0.02f;

void BM_TelemetryOverlay(benchmark::State& state) {
    engine::platform::Window* w = bench::benchWindow();
    if (!w) {
        state.SkipWithError("no window (run under xvfb-run)");
        return;
    }
    app::registerAllTypes();
    engine::registerRenderTypes();
    engine::registerUiTypes();
    engine::Time::reset();
    engine::seedGlobalRandom(1);
    std::string why;
    auto gl = engine::gl::GlRenderer::create(why);
    if (!gl) {
        state.SkipWithError(why.c_str());
        return;
    }
    engine::Runtime runtime;
    engine::installRenderer(runtime, std::move(gl));
    if (!runtime.loadSceneNow("proving_ground", &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    vehicle::CarController* car = app::preparePlayerCar(runtime.scene(), "hatchback", why);
    if (!car) {
        state.SkipWithError(why.c_str());
        return;
    }
    auto* driver = car->object().addComponent<app::ScriptedDriver>();
    ui::TelemetryOverlay* overlay = ui::TelemetryOverlay::Create(runtime.scene());
    overlay->Car = engine::Handle<vehicle::CarController>(car);
    float t = 0.0f;
    auto drive = [&] {
        driver->values.acceleration = 0.7f;
        driver->values.horizontal = static_cast<int>(t / 2.0f) % 2 ? 0.6f : -0.6f;
        t += kStep;
    };
    for (int i = 0; i < 600; ++i) {  // ten seconds of history
        drive();
        runtime.frame(kStep);
    }
    std::vector<double> shown, hidden, refresh;
    bool on = false;
    for (auto _ : state) {
        if (overlay->Shown() != on) overlay->Toggle();
        drive();
        const auto start = std::chrono::steady_clock::now();
        runtime.frame(kStep);
        w->swap();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        (on ? shown : hidden).push_back(seconds * 1000.0);
        const auto r0 = std::chrono::steady_clock::now();
        overlay->Refresh();
        refresh.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - r0).count());
        on = !on;
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["shownMs"] = median(shown);
    state.counters["hiddenMs"] = median(hidden);
    state.counters["overlayMs"] = median(shown) - median(hidden);
    state.counters["refreshMs"] = median(refresh);
}

}  // namespace

BENCHMARK(BM_TelemetryOverlay)->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
