// One headless minute of the free-drive map as a player meets it: the player's
// car and rig, the three AI cars (racer, drifter, pursuer) and the traffic at a
// density of 20, at 50 frames and fixed steps per second. Loading the map is
// not counted; everything the frame loop does is.

#include <benchmark/benchmark.h>

#include "app/headless_runner.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "game/traffic/traffic_manager.h"

namespace {

void FreeDriveMinute(benchmark::State& state) {
    app::registerAllTypes();
    engine::log::setPrintLevel(engine::LogLevel::Error);
    int traffic = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Time::reset();
        engine::Runtime runtime;
        if (!runtime.loadSceneNow("mp1")) {
            state.SkipWithError("mp1 does not load");
            return;
        }
        runtime.frame(0.02f);
        auto* manager = runtime.scene().findComponent<traffic::TrafficManager>();
        if (!manager) {
            state.SkipWithError("mp1 has no traffic");
            return;
        }
        manager->SetDensity(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        for (int i = 0; i < 3000; ++i) runtime.frame(0.02f);
        state.PauseTiming();
        traffic = manager->CurrentDensity();
        state.ResumeTiming();
    }
    state.counters["traffic_active_at_end"] = traffic;
}

BENCHMARK(FreeDriveMinute)->Arg(0)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
