/*
 * Plays one scene from start to end without a window, stepping the runtime in a plain loop, and
 * fills a RunSummary from the state left at the end. The starting state is set first, then
 * devices, audio output, hooks and the scene are put in place in an order that matters, since
 * hooks must be there before the frames they act on. The loop runs either a computed number of
 * frames or those of a replay, and sound, telemetry and recording are finished after it. A failure
 * returns at once with a status and message, and guards undo the process-wide platform and audio
 * settings.
 */
#include "app/headless_runner.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "ai/ai_types.h"
#include "app/key_script.h"
#include "app/replay_options.h"
#include "app/replay_player.h"
#include "app/replay_recorder.h"
#include "app/save_replay_button.h"
#include "app/scripted_driver.h"
#include "app/session.h"
#include "app/start_scene.h"
#include "app/telemetry.h"
#include "camera/camera_types.h"
#include "damage/breakable/breakable_types.h"
#include "damage/damage_types.h"
#include "effects/effects_types.h"
#include "engine/audio/audio_service.h"
#include "engine/audio/openal_output.h"
#include "engine/audio/wav_writer.h"
#include "engine/core/inspector.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/engine_types.h"
#include "engine/input/input_system.h"
#include "engine/render/render_loop.h"
#include "engine/simulation_hash.h"
#include "engine/platform/platform.h"
#include "engine/ui/pointer_dispatcher.h"
#include "foundation/foundation_types.h"
#include "game/game_types.h"
#include "game/session_statics.h"
#include "game/traffic/traffic_types.h"
#include "input/input_game_types.h"
#include "scenery/scenery_models.h"
#include "ui/dashboard_types.h"
#include "vehicle/trailer/trailer_types.h"
#include "vehicle/vehicle_types.h"

namespace app {

namespace {
// Hz asked of the loopback output. The mixing and the WAV header go by the rate that output
// reports, not by this constant.
constexpr int kWavSampleRate = 44100;
}

void registerAllTypes() {
    engine::registerEngineTypes();
    foundation::registerFoundationTypes();
    damage::registerDamageTypes();
    vehicle::registerVehicleTypes();
    damage::registerBreakableTypes();
    vehicle::registerTrailerTypes();
    ai::registerAITypes();
    effects::registerEffectsTypes();
    scenery::registerSceneryModelGenerators();
    input::registerInputGameTypes();
    camera::registerCameraTypes();
    game::registerGameTypes();
    traffic::registerTrafficTypes();
    ui::registerDashboardTypes();
    // These two components belong to the app itself, so they go straight into the registry instead
    // of through a library's function.
    engine::typeRegistry().addComponent<ScriptedDriver>();
    engine::typeRegistry().addComponent<SaveReplayButton>();
}

// A replay's report gets a line of its own before the counts; without a replay the result is the
// single line of counts. The state hash and the inspection are left to the caller.
std::string formatSummary(const RunSummary& s) {
    return (s.replayReport.empty() ? std::string() : s.replayReport + "\n") +
           engine::str("frames=", s.frames, " fixedSteps=", s.fixedSteps, " liveObjects=", s.liveObjects);
}

int runHeadless(const Options& given, RunSummary* summary, std::string* error, const StepObserver& afterEachStep) {
    registerAllTypes();
    std::optional<Replay> replay;
    // The run goes by this copy, which a replay's header can override. The caller's own options
    // stay in `given`, which later tells whether a time limit was asked for.
    Options options = given;
    if (!given.replay.empty()) {
        std::string why;
        replay = readReplayFile(given.replay, why);
        // An empty `why` means the replay may be played. On failure, whether `replay` is set tells
        // a refused recording from a file that could not be read, and so picks the wording of the
        // message.
        if (replay) why = replayRefusal(*replay, given.scene);
        if (!why.empty()) {
            if (error) *error = replay ? "cannot play " + given.replay + ": " + why : why;
            return 2;
        }
        options = optionsOfReplay(given, replay->header);
    }
    if (replay) {
        startReplayedRun(replay->header);
    } else {
        // Clock, random numbers and statics outlive a run within one process, so they are put back
        // here. Without a seed the generator starts from 0, not from a varying value, so runs can
        // be repeated.
        engine::Time::reset();
        engine::seedGlobalRandom(options.seed.value_or(0));
        game::ResetSessionStatics();
    }

    std::string sceneError;
    const std::optional<std::string> scene = startScene(options, RunKind::Headless, sceneError);
    if (!scene) {
        if (error) *error = sceneError;
        return 2;
    }
    // Devices without hardware: scripts and tests inject their events.
    // --mobile: a phone's devices, a touch screen and an accelerometer, in place of the mouse.
    struct MobileGuard {
        // Read when the guard is built, before the setting is forced below, so every later return
        // puts back what the caller had.
        bool was = engine::platform::isMobilePlatform();
        ~MobileGuard() { engine::platform::setForceMobile(was); }
    } mobileGuard;
    if (options.mobile) engine::platform::setForceMobile(true);
    engine::input::InputSystem input;
    input.addKeyboard();
    if (options.mobile) {
        input.addTouchscreen();
        input.addAccelerometer();
    } else {
        input.addMouse();
    }
    // Installed before the scene loads, so sounds started at load are heard;
    // put back to recording only when the run ends.
    struct OutputGuard {
        ~OutputGuard() { engine::audio::setOutput(nullptr); }
    };
    // Declared before the runtime and therefore destroyed after it: the runtime is torn down while
    // the output is still installed. Stays empty when no WAV was asked for.
    std::optional<OutputGuard> outputGuard;
    engine::OpenAlOutput* wav = nullptr;
    std::vector<float> mix;
    if (!options.audioWav.empty()) {
        std::string why;
        auto out = engine::OpenAlOutput::openLoopback(kWavSampleRate, why);
        if (!out) {
            if (error) *error = "--audio-wav: " + why;
            return 2;
        }
        // Taken before the move gives the output away; this pointer owns nothing and is used only
        // while the output stays installed.
        wav = out.get();
        engine::audio::setOutput(std::move(out));
        outputGuard.emplace();
    }
    // Nobody reads a headless run's sound requests; the sounds still run (and
    // are heard through --audio-wav), so the run plays the same.
    const engine::audio::RequestLogOff soundLogOff;
    engine::Runtime runtime;
    std::optional<ReplayRecorder> recorder;
    if (!options.record.empty()) recorder.emplace(runtime, replayHeaderOf(options, *scene));
    if (!options.keys.empty()) {
        std::string why;
        auto keys = loadKeyScript(options.keys, why);
        if (!keys) {
            if (error) *error = why;
            return 2;
        }
        installKeyScript(runtime, input, std::move(*keys));
        engine::installWidgetInput(runtime);  // clicks reach the menus' buttons
    }
    input.attach(runtime);
    std::optional<ReplayPlayer> player;
    if (replay) player.emplace(runtime, std::move(*replay));
    engine::installNullRenderer(runtime);  // visibility from the camera frusta, as in a window
    std::string loadError;
    if (!runtime.loadSceneNow(*scene, &loadError)) {
        if (error) *error = loadError;
        return 2;
    }
    applySessionOptions(runtime, options);
    std::string driveError;
    // Both branches need the loaded scene, whose cars they work on. In a replay the player takes
    // the cars, and the drive options are not applied.
    if (player ? !player->takeCars(driveError) : !applyDriveOptions(runtime, options, driveError)) {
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
    // Capturing by reference is sound here because the hook lives in the runtime, which ends with
    // this function, and the observer belongs to the caller for the whole call.
    if (afterEachStep) runtime.addHook(engine::Runtime::Hook::FixedStep, [&runtime, &afterEachStep] { afterEachStep(runtime); });
    const float dt = options.frameDt.value_or(engine::Time::fixedDeltaTime());
    // Rounded, not cut off, so a quotient just below a whole number does not lose a frame: 49.9999
    // gives 50.
    const auto frames = static_cast<std::uint64_t>(std::llround(options.seconds / dt));
    double renderedFrames = 0.0;  // the mix follows simulated time, fractions carried over
    double played = 0;  // game seconds of a replay, for a --seconds limit
    // With a replay the computed frame count has no say; the loop ends only at the break below.
    for (std::uint64_t i = 0; player || i < frames; ++i) {
        float frameDt = dt;
        if (player) {
            if (!player->beginFrame(frameDt) || (given.secondsGiven && played >= given.seconds)) break;
            // Scaled by the game's time scale, so a time limit on a replay counts game seconds: a
            // 0.02 s frame at half speed adds 0.01, and a paused one adds nothing.
            played += static_cast<double>(frameDt) * engine::Time::timeScale();
        }
        if (recorder) recorder->beginFrame(frameDt);
        runtime.frame(frameDt);
        if (!wav) continue;
        const double target = static_cast<double>(runtime.frames()) * frameDt * wav->sampleRate();
        // Only whole sample frames can be rendered, and the remainder waits in the difference. At
        // 44100 Hz and 1/64 s a frame is worth 689.0625: the first fifteen render 689 each and the
        // sixteenth 690, which brings the total to 11025.
        const int n = static_cast<int>(std::floor(target - renderedFrames));
        if (n <= 0) continue;
        const std::size_t at = mix.size();
        // Two floats per sample frame, left and right. Growing the vector can move its storage, so
        // the write position is kept as an index and the pointer is taken afterwards.
        mix.resize(at + static_cast<std::size_t>(n) * 2);
        wav->render(mix.data() + at, n);
        renderedFrames += n;
    }
    if (wav) {
        std::string why;
        if (!engine::writeWavFile(options.audioWav, mix, 2, wav->sampleRate(), why)) {
            if (error) *error = why;
            return 2;
        }
    }
    if (telemetry) {
        std::string telemetryError;
        if (!telemetry->close(telemetryError)) {
            if (error) *error = telemetryError;
            return 2;
        }
    }

    if (recorder) {
        std::string why;
        if (!recorder->save(options.record, why)) {
            if (error) *error = why;
            return 2;
        }
    }
    RunSummary s;
    if (player) {
        // A replay cut short by a time limit has not reached the recording's end, so the closing
        // step is left out.
        if (!given.secondsGiven) player->finish();
        // Checked after the output files are written, so they exist even when the replay parted
        // from its recording. The summary is then left untouched.
        if (player->divergence()) {
            if (error) *error = given.replay + ": " + player->divergenceMessage();
            return 1;
        }
        s.replayReport = engine::str("replay: ", player->framesPlayed(), " frames and ", player->stepsPlayed(),
                                     " fixed steps played, the same run as recorded");
    }
    s.frames = runtime.frames();
    s.fixedSteps = runtime.fixedSteps();
    s.liveObjects = runtime.scene().liveObjectCount();
    s.stateHash = engine::simulationStateHash(runtime.scene());
    if (options.inspect) s.inspection = engine::describeScene(runtime.scene()).dump(2);
    if (summary) *summary = s;
    return 0;
}

}  // namespace app
