/*
 * Gathers a run's inputs through hooks and subscriptions that share one State. beginFrame opens a
 * frame, the hooks move the stage on and count fixed steps, and a driver's command is stamped with
 * the frame, step and stage current when it arrives. Equal neighbouring frames are merged and
 * control values are stored only when they change. The callbacks hold weak pointers, so they do
 * nothing once the recorder is gone.
 */
#include "app/replay_recorder.h"

#include <optional>

#include "app/replay_players.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/game_controller.h"
#include "vehicle/car_control.h"
#include "vehicle/car_controller.h"

namespace app {

namespace {
// Exact comparison: with a tolerance, small changes would go unrecorded and playback would steer
// with slightly different values.
bool sameValues(const DriverValues& a, const DriverValues& b) {
    return a.acceleration == b.acceleration && a.brakeReverse == b.brakeReverse && a.horizontal == b.horizontal &&
           a.handBrake == b.handBrake && a.boost == b.boost;
}
}  // namespace

struct ReplayRecorder::State {
    engine::Runtime* runtime = nullptr;
    Replay replay;
    bool attached = true;
    std::uint32_t frame = 0;  // the frame running now (counted from 0)
    std::uint32_t framesBegun = 0;
    std::uint32_t step = 0;   // the fixed steps done so far
    CommandStage stage = CommandStage::Input;
    std::vector<std::optional<DriverValues>> last;  // per slot, as last stored
    engine::Subscription commands, shortcuts;
    bool warnedUnknownCar = false;

    // Controls are stored under the index of the step just done, before the count goes up; the
    // hash belongs to the count after it. With hashInterval 50 the first hash is taken once steps
    // 0 to 49 are done.
    void afterStep() {
        std::vector<vehicle::CarController*> cars = replayPlayerCars(runtime->scene());
        if (cars.size() > replaySlots(replay.header)) cars.resize(replaySlots(replay.header));
        // Only grows, so a slot that loses its car for a while is later compared with the values
        // last stored for it.
        if (last.size() < cars.size()) last.resize(cars.size());
        for (std::size_t slot = 0; slot < cars.size(); ++slot) {
            DriverValues v;
            if (const vehicle::ICarControl* c = cars[slot]->CarControl()) {
                v.acceleration = c->Acceleration();
                v.brakeReverse = c->BrakeReverse();
                v.horizontal = c->Horizontal();
                v.handBrake = c->HandBrake();
                v.boost = c->Boost();
            }
            // A slot with nothing stored yet gets an entry even when its values are the defaults;
            // without it playback would have no starting point for that slot.
            if (last[slot] && sameValues(*last[slot], v)) continue;
            last[slot] = v;
            replay.controls.push_back({step, static_cast<std::uint8_t>(slot), v});
        }
        ++step;
        if (step % replay.header.hashInterval == 0) replay.hashes.push_back(replayStateHash(runtime->scene()));
        // Commands from here on count as Late until the next fixed step or frame sets the stage
        // again.
        stage = CommandStage::Late;
    }

    // Finds the slot by object identity in a freshly made car list, within the same slot limit as
    // afterStep. A vehicle without a slot is warned about once per recorder, not at each command.
    void command(vehicle::VehicleController& vehicle, vehicle::DriverCommand command) {
        const auto cars = replayPlayerCars(runtime->scene());
        for (std::size_t slot = 0; slot < cars.size() && slot < replaySlots(replay.header); ++slot)
            if (static_cast<vehicle::VehicleController*>(cars[slot]) == &vehicle) {
                replay.commands.push_back({frame, step, stage, static_cast<std::uint8_t>(slot), command});
                return;
            }
        if (!warnedUnknownCar)
            engine::log::warning("[Replay] a command to " + vehicle.object().name() + ", which is no player's car, is not recorded");
        warnedUnknownCar = true;
    }
};

ReplayRecorder::ReplayRecorder(engine::Runtime& runtime, ReplayHeader header) : state_(std::make_shared<State>()) {
    state_->runtime = &runtime;
    state_->replay.header = std::move(header);
    // An interval of 0 would make the modulo in afterStep divide by zero.
    if (state_->replay.header.hashInterval == 0) state_->replay.header.hashInterval = 1;
    std::weak_ptr<State> weak = state_;
    runtime.addHook(engine::Runtime::Hook::Input, [weak] {
        if (auto s = weak.lock()) s->stage = CommandStage::Input;
    });
    runtime.addHook(engine::Runtime::Hook::BeforeFixedStep, [weak] {
        if (auto s = weak.lock()) s->stage = CommandStage::Step;
    });
    runtime.addHook(engine::Runtime::Hook::FixedStep, [weak] {
        if (auto s = weak.lock()) s->afterStep();
    });
    // State owns this subscription, so a callback holding State strongly would keep both alive for
    // good. Shortcuts are stored with stage Frame whatever the current stage, and the session
    // command in the last field tells what was asked.
    state_->shortcuts = game::GameController::ShortcutGiven().subscribe([weak](game::GameController::Shortcut shortcut) {
        if (auto s = weak.lock())
            s->replay.commands.push_back({s->frame, s->step, CommandStage::Frame, 0, vehicle::DriverCommand::NextGear,
                                          shortcut == game::GameController::Shortcut::NextCar ? SessionCommand::NextCar
                                                                                              : SessionCommand::RespawnCars});
    });
    state_->commands = vehicle::driverCommandGiven().subscribe([weak](vehicle::VehicleController& v, vehicle::DriverCommand c) {
        if (auto s = weak.lock()) s->command(v, c);
    });
}

ReplayRecorder::~ReplayRecorder() = default;

void ReplayRecorder::beginFrame(float frameTime) {
    State& s = *state_;
    auto& frames = s.replay.frames;
    s.frame = s.framesBegun++;
    s.stage = CommandStage::Input;  // also for a recorder whose hooks came after the devices'
    const float scale = engine::Time::timeScale();
    // Three frames of 0.02 s at scale 1 become one entry counting 3; a different time or scale
    // opens a new entry. The scale is read as the frame begins, so a change made during a frame
    // shows from the next one.
    if (!frames.empty() && frames.back().frameTime == frameTime && frames.back().timeScale == scale) ++frames.back().frames;
    else frames.push_back({1, frameTime, scale});
}

const Replay& ReplayRecorder::replay() const { return state_->replay; }
ReplayHeader& ReplayRecorder::header() { return state_->replay.header; }

bool ReplayRecorder::save(const std::string& path, std::string& error) const { return writeReplayFile(path, state_->replay, error); }

}  // namespace app
