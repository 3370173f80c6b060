// Whole frames of the proving ground in a window (simulation, effects, drawing
// and the buffer swap), with the player's car alone and with nine more cars
// sliding about in front of the camera, leaving tyre marks and smoke. Needs a
// display; without a GPU run it under a virtual one:
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" build/bench/bench_frame_time_bench
// Per quality level (the second argument): "medianMs" is the median wall time
// of one frame at 1280x720 and "worstMs" the longest, both after two seconds of
// settling (loading and the first draw of every kind are behind by then);
// "worstOverMedian" is their ratio, which stays under 3 while nothing stalls.
// The CPU column is the time of the program's own thread (game, frame building
// and the rasteriser's vertex work, which runs on the calling thread), steadier
// than wall time on a shared machine; the rasteriser's own threads are not in it.
// "processCpuMs" is the CPU time of every thread of the process per frame, the
// rasteriser's included: the work a frame asks of the machine, which a busy
// machine turns into wall time by how many cores it has left.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "app/headless_runner.h"
#include "app/command_line.h"
#include "app/player_car.h"
#include "app/scripted_driver.h"
#include "app/session.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/platform/window.h"
#include "engine/platform/window_settings.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/quality.h"
#include "engine/render/render_loop.h"
#include "engine/render/render_types.h"
#include "engine/ui/ui_types.h"
#include "support/bench_window.h"
#include "vehicle/car_controller.h"

namespace {

constexpr float kStep = 0.02f;

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_ProvingGroundFrame(benchmark::State& state) {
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
    const int savedLevel = engine::quality::level();
    engine::quality::setLevel(static_cast<int>(state.range(1)));
    state.SetLabel(engine::quality::names()[static_cast<std::size_t>(engine::quality::level())]);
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
    app::Options options;
    options.car = "hatchback";
    app::applySessionOptions(runtime, options);
    if (!app::applyDriveOptions(runtime, options, why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    // The others in two rows ahead of the player's car, each sliding its own way.
    const int cars = static_cast<int>(state.range(0));
    std::vector<app::ScriptedDriver*> drivers;
    for (int i = 1; i < cars; ++i) {
        vehicle::CarController* car = app::preparePlayerCar(runtime.scene(), i % 2 ? "sportscar" : "hatchback", why);
        if (!car) {
            state.SkipWithError(why.c_str());
            return;
        }
        const float x = static_cast<float>((i - 1) % 5) * 4.5f - 9.0f;
        const float z = 22.0f + static_cast<float>((i - 1) / 5) * 12.0f;
        car->transform().setPosition({x, 0.05f, z});
        drivers.push_back(car->object().addComponent<app::ScriptedDriver>());
    }
    auto drive = [&](float t) {
        for (std::size_t i = 0; i < drivers.size(); ++i) {
            const float phase = t + static_cast<float>(i) * 0.7f;
            auto& v = drivers[i]->values;
            v.acceleration = 0.8f;
            v.handBrake = static_cast<int>(phase / 1.5f) % 2 == 1;
            v.horizontal = static_cast<int>(phase / 3.0f) % 2 ? 1.0f : -1.0f;
        }
    };
    float t = 0.0f;
    for (int i = 0; i < 100; ++i, t += kStep) {  // settle, and get the effects going
        drive(t);
        runtime.frame(kStep);
        w->swap();
    }
    std::vector<double> frameMs, swapMs;
    const double cpuStart = processCpuSeconds();
    for (auto _ : state) {
        drive(t);
        t += kStep;
        const auto start = std::chrono::steady_clock::now();
        runtime.frame(kStep);
        const auto drawn = std::chrono::steady_clock::now();
        w->swap();
        swapMs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - drawn).count() * 1000.0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        frameMs.push_back(seconds * 1000.0);
    }
    const double cpuSeconds = processCpuSeconds() - cpuStart;
    std::sort(frameMs.begin(), frameMs.end());
    const double median = frameMs.empty() ? 0.0 : frameMs[frameMs.size() / 2];
    const double worst = frameMs.empty() ? 0.0 : frameMs.back();
    state.counters["medianMs"] = median;
    state.counters["worstMs"] = worst;
    std::sort(swapMs.begin(), swapMs.end());
    // Handing the picture to the display (and, without a GPU, the wait for the rasteriser's threads to finish it).
    state.counters["swapMedianMs"] = swapMs.empty() ? 0.0 : swapMs[swapMs.size() / 2];
    state.counters["processCpuMs"] = frameMs.empty() ? 0.0 : cpuSeconds * 1000.0 / static_cast<double>(frameMs.size());
    state.counters["worstOverMedian"] = median > 0.0 ? worst / median : 0.0;
    engine::quality::setLevel(savedLevel);
}
// Cars 1 and 10 at every quality level.
void qualityLevels(benchmark::internal::Benchmark* b) {
    for (int cars : {1, 10})
        for (int level = 0; level < engine::quality::count(); ++level) b->Args({cars, level});
}
BENCHMARK(BM_ProvingGroundFrame)->Apply(qualityLevels)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
