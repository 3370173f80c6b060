#include "app/headless_runner.h"

#include <cmath>
#include <cstdio>

#include "ai/ai_types.h"
#include "damage/breakable/breakable_types.h"
#include "damage/damage_types.h"
#include "effects/effects_types.h"
#include "app/scripted_driver.h"
#include "app/session.h"
#include "app/telemetry.h"
#include "camera/camera_types.h"
#include "engine/core/inspector.h"
#include "engine/input/input_system.h"
#include "engine/render/render_loop.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/type_registry.h"
#include "engine/core/time.h"
#include "engine/engine_types.h"
#include "engine/simulation_hash.h"
#include "foundation/foundation_types.h"
#include "game/game_types.h"
#include "input/input_game_types.h"
#include "ui/dashboard_types.h"
#include "vehicle/trailer/trailer_types.h"
#include "vehicle/vehicle_types.h"

namespace app {

void registerAllTypes() {
    engine::registerEngineTypes();
    foundation::registerFoundationTypes();
    damage::registerDamageTypes();
    vehicle::registerVehicleTypes();
    damage::registerBreakableTypes();
    vehicle::registerTrailerTypes();
    ai::registerAITypes();
    effects::registerEffectsTypes();
    input::registerInputGameTypes();
    camera::registerCameraTypes();
    game::registerGameTypes();
    ui::registerDashboardTypes();
    engine::typeRegistry().addComponent<ScriptedDriver>();
}

std::string formatSummary(const RunSummary& s) {
    return engine::str("frames=", s.frames, " fixedSteps=", s.fixedSteps, " liveObjects=", s.liveObjects);
}

int runHeadless(const Options& options, RunSummary* summary, std::string* error, const StepObserver& afterEachStep) {
    registerAllTypes();
    engine::Time::reset();
    engine::seedGlobalRandom(options.seed.value_or(0));

    std::string scene = options.scene;
    if (scene.empty()) {
        const auto& build = engine::resources().buildScenes();
        if (build.empty()) {
            if (error) *error = "the build's scene list is empty";
            return 2;
        }
        scene = build.front();
    }
    // Devices without hardware: scripts and tests inject their events.
    engine::input::InputSystem input;
    input.addKeyboard();
    input.addMouse();
    engine::Runtime runtime;
    input.attach(runtime);
    engine::installNullRenderer(runtime);  // visibility from the camera frusta, as in a window
    std::string loadError;
    if (!runtime.loadSceneNow(scene, &loadError)) {
        if (error) *error = loadError;
        return 2;
    }
    applySessionOptions(runtime, options);
    std::string driveError;
    if (!applyDriveOptions(runtime, options, driveError)) {
        if (error) *error = driveError;
        return 2;
    }
    TelemetryWriter* telemetry = nullptr;
    if (!options.telemetry.empty()) {
        telemetry = &runtime.scene().system<TelemetryWriter>();
        std::string telemetryError;
        if (!telemetry->open(options.telemetry, telemetryError)) {
            if (error) *error = telemetryError;
            return 2;
        }
    }
    if (afterEachStep) runtime.addHook(engine::Runtime::Hook::FixedStep, [&runtime, &afterEachStep] { afterEachStep(runtime); });
    const float dt = options.frameDt.value_or(engine::Time::fixedDeltaTime());
    const auto frames = static_cast<std::uint64_t>(std::llround(options.seconds / dt));
    for (std::uint64_t i = 0; i < frames; ++i) runtime.frame(dt);
    if (telemetry) {
        std::string telemetryError;
        if (!telemetry->close(telemetryError)) {
            if (error) *error = telemetryError;
            return 2;
        }
    }

    RunSummary s;
    s.frames = runtime.frames();
    s.fixedSteps = runtime.fixedSteps();
    s.liveObjects = runtime.scene().liveObjectCount();
    s.stateHash = engine::simulationStateHash(runtime.scene());
    if (options.inspect) s.inspection = engine::describeScene(runtime.scene()).dump(2);
    if (summary) *summary = s;
    return 0;
}

}  // namespace app
