// Cost of starting the menu: loading the menu scene and its first frame (the
// menu's buttons, the gamepad lists, the backdrop cars and the camera).

#include <benchmark/benchmark.h>

#include "app/headless_runner.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/render/render_loop.h"

namespace {

void BM_LoadMenuScene(benchmark::State& state) {
    app::registerAllTypes();
    engine::LogCapture quiet;
    engine::resources().prefab("hatchback");  // the prefabs are read once per run, as in the game
    engine::resources().prefab("sportscar");
    for (auto _ : state) {
        engine::Time::reset();
        engine::input::InputSystem input;
        input.addKeyboard();
        engine::Runtime runtime;
        input.attach(runtime);
        engine::installNullRenderer(runtime);
        if (!runtime.loadSceneNow("menulevel")) {
            state.SkipWithError("the menu scene did not load");
            break;
        }
        runtime.frame(0.0166667f);
        state.counters["objects"] = static_cast<double>(runtime.scene().liveObjectCount());
    }
}
BENCHMARK(BM_LoadMenuScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
