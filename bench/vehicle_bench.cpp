// Cost of the whole vehicle logic (car controller, wheels, wheel colliders and
// the physics step) per fixed step, for 1, 10 and 100 cars driving on the
// proving ground, in frames of one fixed step as a headless run has them (null
// renderer: visibility answered, no picture). With 0 cars it is the scene's own
// frame, which scripts/bench takes off to give what the cars add.

#include <benchmark/benchmark.h>

#include "app/headless_runner.h"
#include "app/player_car.h"
#include "app/scripted_driver.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/render/render_loop.h"
#include "vehicle/car_controller.h"

namespace {

void BM_CarsFixedStep(benchmark::State& state) {
    app::registerAllTypes();
    engine::LogCapture quiet;
    engine::Time::reset();
    engine::Runtime runtime;
    engine::installNullRenderer(runtime);
    if (!runtime.loadSceneNow("proving_ground")) {
        state.SkipWithError("no proving ground");
        return;
    }
    const int cars = static_cast<int>(state.range(0));
    std::string error;
    for (int i = 0; i < cars; ++i) {
        // One kind per column: a faster car behind a slower one would catch it up and
        // the benchmark would measure crashes.
        vehicle::CarController* car = app::preparePlayerCar(runtime.scene(), (i % 5) % 2 ? "sportscar" : "hatchback", error);
        if (!car) {
            state.SkipWithError(error.c_str());
            return;
        }
        // A grid on the straight, 5 m apart across and 8 m along.
        car->transform().setPosition({-10.0f + static_cast<float>(i % 5) * 5.0f, 0.05f, 20.0f + static_cast<float>(i / 5) * 8.0f});
        auto* driver = car->object().addComponent<app::ScriptedDriver>();
        driver->values.acceleration = 0.5f;
    }
    for (int i = 0; i < 50; ++i) runtime.frame(0.02f);
    for (auto _ : state) runtime.frame(0.02f);
    state.counters["cars"] = cars;
    state.counters["cars_in_scene"] = static_cast<double>(runtime.scene().findComponents<vehicle::CarController>().size());
    state.counters["fixed_steps_per_frame"] = static_cast<double>(runtime.fixedSteps()) / static_cast<double>(runtime.frames());
    // Every row has the same counters (the CSV output needs it): 0 for the frame without cars.
    state.counters["us_per_car"] =
        cars > 0 ? benchmark::Counter(static_cast<double>(cars), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert)
                 : benchmark::Counter(0.0);
}
// 2,000 steps like the Bullet anchor's: 40 s of driving stays on the straight, where a
// run as long as the timer likes would end against the wall at its end.
BENCHMARK(BM_CarsFixedStep)->Arg(0)->Arg(1)->Arg(10)->Arg(100)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
