/*
 * Plays a recorded run back through the engine's hooks and checks that the simulation still
 * matches it. The caller starts each frame with beginFrame, which sets the frame time and time
 * scale; the hooks then give out input commands, controls and step commands, and session commands
 * at their recorded points. After a fixed step the step counter moves on, and at the recorded
 * interval the scene's hash is compared with the stored one. The hooks, the scripted drivers'
 * feeds and the public methods share one State, whose frame and step counters decide what is due.
 * After the last frame, finish catches a run that ended too early.
 */
#include "app/replay_player.h"

#include <algorithm>
#include <deque>

#include "app/car_commands.h"
#include "app/player_car.h"
#include "app/program_version.h"
#include "app/replay_players.h"
#include "app/scripted_driver.h"
#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/game_controller.h"
#include "vehicle/car_control.h"
#include "vehicle/car_controller.h"

namespace app {

namespace {

// Holds one player car's recorded controls. Not a component: the replay must not
// add anything to the scene that the recorded run did not have.
class ReplayControl : public engine::Lifetime, public vehicle::ICarControl {
public:
    // Overwritten by beforeStep ahead of each fixed step of an unscripted replay.
    DriverValues values;
    float Acceleration() const override { return values.acceleration; }
    float BrakeReverse() const override { return values.brakeReverse; }
    float Horizontal() const override { return values.horizontal; }
    bool HandBrake() const override { return values.handBrake; }
    bool Boost() const override { return values.boost; }
};


}  // namespace

// An empty result means the replay may be played. An empty sceneChosen means no scene was asked
// for, so the recorded one is accepted; its content hash must still match.
std::string replayRefusal(const Replay& replay, const std::string& sceneChosen) {
    const ReplayHeader& h = replay.header;
    if (h.programVersion != programVersion())
        return "the replay was recorded by " + h.programVersion + ", this is " + programVersion() +
               ": it would not play the same run";
    if (!sceneChosen.empty() && sceneChosen != h.scene)
        return "the replay was recorded in the scene \"" + h.scene + "\", not \"" + sceneChosen + "\"";
    if (sceneContentHash(h.scene) != h.sceneContentHash)
        return "the scene \"" + h.scene + "\" is not the one the replay was recorded in (its file has changed or is gone)";
    return {};
}

struct ReplayPlayer::State {
    engine::Runtime* runtime = nullptr;
    Replay replay;
    std::size_t run = 0, inRun = 0;  // the next frame
    std::uint64_t frames = 0;         // frames begun
    std::uint64_t steps = 0;          // fixed steps done
    std::size_t nextControls = 0;
    std::size_t nextCommand = 0;      // of the input and late stages
    std::vector<DriverValues> current;
    std::vector<std::deque<ReplayCommand>> stepCommands;  // per slot, of the step stage
    std::deque<ReplayCommand> frameCommands;
    std::vector<std::unique_ptr<ReplayControl>> controls;
    std::optional<std::uint64_t> diverged;

    // Looked up anew at each use, because cars may be respawned or switched during the run.
    // Cutting the list to the slot count keeps its indexes valid for current and controls.
    std::vector<vehicle::CarController*> cars() {
        auto cars = replayPlayerCars(runtime->scene());
        if (cars.size() > current.size()) cars.resize(current.size());
        return cars;
    }

    void give(std::size_t slot, vehicle::DriverCommand command) {
        const auto list = cars();
        // A command for a slot that has no car at the moment is dropped.
        if (slot < list.size()) carryOutCommand(*list[slot], command);
    }

    void inputStage() {
        // beginFrame has already counted this frame, so its index is one less. It must have run
        // before this hook, or the unsigned subtraction would wrap and make every command due.
        const auto frame = frames - 1;
        const auto& commands = replay.commands;
        for (; nextCommand < commands.size(); ++nextCommand) {
            const ReplayCommand& c = commands[nextCommand];
            if (c.stage == CommandStage::Step || c.stage == CommandStage::Frame) continue;  // given in their own stages
            // In frame 7 an Input command marked 7 is given now, while a Late command marked 7
            // waits for frame 8, since it came after frame 7's fixed steps. The break leaves the
            // cursor on the waiting command for the next frame.
            const bool due = c.stage == CommandStage::Input ? c.frame <= frame : c.frame < frame;
            if (!due) break;
            give(c.slot, c.command);
        }
    }

    void beforeStep() {
        // Here steps is the index of the step about to run. With records at steps 0 and 12, step 5
        // still uses the values of step 0, because only changes are stored.
        while (nextControls < replay.controls.size() && replay.controls[nextControls].step <= steps) {
            const ReplayControls& c = replay.controls[nextControls++];
            current[c.slot] = c.values;
        }
        if (replay.header.scripted) return;  // the scripted drivers read their feed inside the step
        const auto list = cars();
        for (std::size_t slot = 0; slot < list.size(); ++slot) {
            controls[slot]->values = current[slot];
            // The car may be a new one or have been given another control since the last step, so
            // the replay's is put back whenever it differs.
            if (list[slot]->CarControl() != controls[slot].get()) list[slot]->SetCarControl(controls[slot].get());
        }
        for (std::size_t slot = 0; slot < stepCommands.size(); ++slot) stepCommandsOf(slot, [this, slot](vehicle::DriverCommand c) { give(slot, c); });
    }

    // Used by beforeStep for plain replays and by the scripted drivers' feed inside the step. Both
    // see the same index, as steps does not move on until afterStep.
    template <class Fn>
    void stepCommandsOf(std::size_t slot, Fn&& fn) {
        auto& queue = stepCommands[slot];
        while (!queue.empty() && queue.front().step <= steps) {
            const auto command = queue.front().command;
            // The command is copied out first, because popping destroys the front entry.
            queue.pop_front();
            fn(command);
        }
    }

    void frameStage() {
        const auto frame = frames - 1;
        while (!frameCommands.empty() && frameCommands.front().frame <= frame) {
            const SessionCommand command = frameCommands.front().session;
            frameCommands.pop_front();
            game::GameController* controller = game::GameController::Instance();
            // The command has already left the queue, so without a controller it is skipped and
            // not tried again later.
            if (!controller) continue;
            if (command == SessionCommand::NextCar) controller->SetNextCar();
            else controller->TryResetCar();
        }
    }

    void afterStep() {
        ++steps;
        const std::uint32_t every = replay.header.hashInterval;
        // Only the first mismatch is kept, as the states after it are expected to differ too.
        if (diverged || steps % every != 0) return;
        // With an interval of 5, steps 0 to 4 make steps equal 5, which checks hash 0; a mismatch
        // is then stored as step 4. A check beyond the last stored hash counts as a divergence
        // too.
        const std::uint64_t index = steps / every - 1;
        if (index >= replay.hashes.size() || replayStateHash(runtime->scene()) != replay.hashes[index]) diverged = steps - 1;
    }
};

ReplayPlayer::ReplayPlayer(engine::Runtime& runtime, Replay replay) : state_(std::make_shared<State>()) {
    State& s = *state_;
    s.runtime = &runtime;
    s.replay = std::move(replay);
    const std::size_t slots = replaySlots(s.replay.header);
    s.current.resize(slots);
    s.stepCommands.resize(slots);
    for (std::size_t i = 0; i < slots; ++i) s.controls.push_back(std::make_unique<ReplayControl>());
    // Step and Frame commands get queues of their own because they are used up at other moments
    // than the Input and Late ones. inputStage passes over them in the full list.
    for (const ReplayCommand& c : s.replay.commands)
        if (c.stage == CommandStage::Step && c.slot < slots) s.stepCommands[c.slot].push_back(c);
        else if (c.stage == CommandStage::Frame) s.frameCommands.push_back(c);
    // The hooks stay registered with the runtime, so they hold the state weakly and do nothing
    // once the player is gone.
    std::weak_ptr<State> weak = state_;
    runtime.addHook(engine::Runtime::Hook::Input, [weak] {
        if (auto p = weak.lock()) p->inputStage();
    });
    runtime.addHook(engine::Runtime::Hook::Frame, [weak] {
        if (auto p = weak.lock()) p->frameStage();
    });
    runtime.addHook(engine::Runtime::Hook::BeforeFixedStep, [weak] {
        if (auto p = weak.lock()) p->beforeStep();
    });
    runtime.addHook(engine::Runtime::Hook::FixedStep, [weak] {
        if (auto p = weak.lock()) p->afterStep();
    });
}

ReplayPlayer::~ReplayPlayer() = default;

const Replay& ReplayPlayer::replay() const { return state_->replay; }

bool ReplayPlayer::takeCars(std::string& error) {
    const ReplayHeader& h = state_->replay.header;
    const int count = static_cast<int>(h.cars);
    // With no named car, no script and a single car, the scene is left as it is and its own car is
    // driven.
    if (h.car.empty() && !h.scripted && count <= 1) return true;
    const auto cars = preparePlayerCars(state_->runtime->scene(), h.car, count, error);
    if (cars.empty()) return false;
    if (!h.scripted) return true;
    std::weak_ptr<State> weak = state_;
    for (int i = 0; i < count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // A scripted recording is fed through the driver: it takes the slot's current values,
        // which beforeStep has brought up to date, and then the commands due in this step.
        cars[slot]->object().addComponent<ScriptedDriver>()->follow([weak, slot](ScriptedDriver& driver) {
            auto s = weak.lock();
            if (!s || slot >= s->current.size()) return;
            driver.values = s->current[slot];
            s->stepCommandsOf(slot, [&driver](vehicle::DriverCommand c) { driver.carryOut(c); });
        });
    }
    return true;
}

bool ReplayPlayer::beginFrame(float& frameTime) {
    State& s = *state_;
    // A loop and not a single test, so that runs of zero frames are passed over as well. After a
    // first run of 3 frames, the fourth call moves to the next run and starts it from 0.
    while (s.run < s.replay.frames.size() && s.inRun >= s.replay.frames[s.run].frames) {
        ++s.run;
        s.inRun = 0;
    }
    // At the end the caller's frame time and the time scale are left untouched.
    if (s.run >= s.replay.frames.size()) return false;
    const ReplayFrameRun& r = s.replay.frames[s.run];
    ++s.inRun;
    ++s.frames;
    frameTime = r.frameTime;
    engine::Time::setTimeScale(r.timeScale);
    return true;
}

// Makes the same walk as beginFrame on copies of the position, so asking does not use up a frame.
std::optional<float> ReplayPlayer::nextFrameTime() const {
    const State& s = *state_;
    std::size_t run = s.run, inRun = s.inRun;
    while (run < s.replay.frames.size() && inRun >= s.replay.frames[run].frames) {
        ++run;
        inRun = 0;
    }
    if (run >= s.replay.frames.size()) return std::nullopt;
    return s.replay.frames[run].frameTime;
}

std::uint64_t ReplayPlayer::framesPlayed() const { return state_->frames; }
std::uint64_t ReplayPlayer::stepsPlayed() const { return state_->steps; }

// To be called after the last frame. With 12 steps and an interval of 5, two hashes were checked;
// if more are stored, the replay fell short. The divergence is then set to steps itself, one past
// the last step done, which divergenceMessage recognises as this case.
void ReplayPlayer::finish() {
    State& s = *state_;
    const std::uint64_t checked = s.steps / s.replay.header.hashInterval;
    if (!s.diverged && checked < s.replay.hashes.size()) s.diverged = s.steps;
}

std::optional<std::uint64_t> ReplayPlayer::divergence() const { return state_->diverged; }

std::string ReplayPlayer::divergenceMessage() const {
    const State& s = *state_;
    if (!s.diverged) return {};
    const std::uint64_t step = *s.diverged;
    const std::uint32_t every = s.replay.header.hashInterval;
    if (step >= s.steps)
        return engine::str("the replay ran ", s.steps, " fixed steps, the recording ", s.replay.hashes.size() * every, " or more");
    std::string message = engine::str("the replay parts from the recording at fixed step ", step, " (",
                                      (static_cast<double>(step) + 1) * s.replay.header.fixedStep, " s): its state there differs");
    // The first check has none before it. For step 14 and an interval of 5 the earlier one was at
    // step 9.
    if (step + 1 > every) message += engine::str(" (the check before, at step ", step - every, ", agreed)");
    return message;
}

}  // namespace app
