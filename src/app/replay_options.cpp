/*
 * Carries a run's settings into a replay header and back out, and sets the process-wide state from
 * that header before playback.
 */
#include "app/replay_options.h"

#include "app/program_version.h"
#include "app/replay_players.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/session_statics.h"

namespace app {

ReplayHeader replayHeaderOf(const Options& options, const std::string& scene) {
    ReplayHeader h;
    h.programVersion = programVersion();
    h.scene = scene;
    h.sceneContentHash = sceneContentHash(scene);
    h.car = options.car;
    // A race or a run without a given car count is stored as 1, which optionsOfReplay turns back
    // into "not given".
    h.cars = static_cast<std::uint32_t>(options.carsGiven && !options.race ? options.cars : 1);
    h.scripted = !options.drive.empty();
    h.split = options.split;
    h.seed = options.seed.value_or(0);
    h.fixedStep = engine::Time::fixedDeltaTime();
    // The clock is read at the call, so the header must be made when the run begins.
    h.startTime = engine::Time::exactTime();
    h.startFixedTime = engine::Time::exactFixedTime();
    return h;
}

Options optionsOfReplay(const Options& given, const ReplayHeader& h) {
    Options o = given;
    o.scene = h.scene;
    o.car = h.car;
    o.cars = static_cast<int>(h.cars);
    o.carsGiven = h.cars > 1;
    o.split = h.split;
    o.seed = h.seed;
    // Playback takes its driving from the replay, so live input sources and a new recording are
    // dropped.
    o.drive.clear();
    o.keys.clear();
    o.record.clear();
    return o;
}

void startReplayedRun(const ReplayHeader& h) {
    // Reset comes first so that the step and times set next stay.
    engine::Time::reset();
    engine::Time::setFixedDeltaTime(h.fixedStep);
    engine::Time::startAt(h.startTime, h.startFixedTime);
    engine::seedGlobalRandom(h.seed);
    game::ResetSessionStatics();
}

}  // namespace app
