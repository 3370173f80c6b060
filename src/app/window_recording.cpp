/*
 * Keeps a recorder running for the current driving scene and decides when its replay is offered or
 * saved. Before a frame it notices a newly loaded scene, restarts the recorder and passes on the
 * frame time; after the frame it looks for a crash and for save requests. Both calls must surround
 * the same runtime frame. The key, the pause menu and the closing of the window all end in save().
 */
#include "app/window_recording.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <utility>

#include "app/replay_options.h"
#include "app/replay_players.h"
#include "app/save_replay_button.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/input/keyboard.h"
#include "engine/physics/rigid_body.h"
#include "engine/platform/preferences.h"
#include "game/game_controller.h"
#include "vehicle/car_controller.h"

namespace app {

WindowRecording::WindowRecording(Options options) : options_(std::move(options)) {
    // The callback only raises a flag, and afterFrame() does the saving once the frame is
    // complete. It captures this object's address, so the object must stay where it is while
    // subscribed.
    pauseMenuSave_ = SaveReplayButton::requested().subscribe([this] { saveAsked_ = true; });
}

void WindowRecording::start(engine::Runtime& runtime) {
    // Dropping the old recorder before the early return below means that a scene without a game
    // controller has none. lastVelocity_ needs no reset, as haveVelocity_ guards its use.
    recorder_.reset();
    haveVelocity_ = false;
    impactSeen_ = false;
    recorded_ = 0;
    game::GameController* controller = game::GameController::Instance();
    if (!controller) return;  // the menu and show scenes are not played
    Options o = options_;
    if (!firstScene_) {
        // A scene reached through the menu: the game chose its cars, nothing was scripted.
        o.car.clear();
        o.drive.clear();
        o.carsGiven = false;
    }
    o.split = controller->SplitScreen;
    // A replay starts from the seed and loads the scene. The window's first scene did the
    // same; a later one was loaded with the random numbers wherever the session had them,
    // so its recording starts them from the seed here, once it is loaded (what its load
    // drew is the one thing such a replay cannot give back: the state hashes tell).
    if (!firstScene_) engine::seedGlobalRandom(o.seed.value_or(0));
    ReplayHeader header = replayHeaderOf(o, runtime.activeSceneSource());
    recorder_.emplace(runtime, std::move(header));
}

void WindowRecording::beforeFrame(engine::Runtime& runtime, float frameTime) {
    if (runtime.sceneLoads() != sceneLoads_) {
        // The stored count is zero only until the first load has been noticed here.
        const bool first = sceneLoads_ == 0;
        sceneLoads_ = runtime.sceneLoads();
        firstScene_ = first;
        start(runtime);
    }
    if (!recorder_) return;
    // Once the recorder is dropped, save() reports that nothing is being recorded until another
    // scene starts a new one.
    if (recorded_ > kLongestRecording) {
        engine::log::warning("[Replay] two hours recorded: the rest of this drive is not");
        recorder_.reset();
        return;
    }
    recorder_->beginFrame(frameTime);
    // The limit counts game time: a 0.02 s frame at time scale 0.5 adds 0.01 s, and a paused game
    // adds nothing.
    recorded_ += static_cast<double>(frameTime) * engine::Time::timeScale();
}

void WindowRecording::afterFrame(engine::Runtime& runtime) {
    const float now = engine::Time::realtimeSinceStartup();
    // A negative messageUntil_ means that no message is waiting to be hidden. This comes before
    // the recorder test so that a message also expires after recording has ended.
    if (messageUntil_ >= 0.0f && now >= messageUntil_) {
        message_.hide();
        messageUntil_ = -1.0f;
    }
    if (!recorder_) return;
    const auto cars = replayPlayerCars(runtime.scene());
    if (!cars.empty() && cars.front()->RB()) {
        const glm::vec3 v = cars.front()->RB()->velocity();
        // The length of the vector difference counts changes of direction as well: going from 20
        // m/s forward to 5 m/s forward is a change of 15, above the limit of 8. The first frame of
        // a scene has nothing to compare with, and the offer is made once per recording.
        if (haveVelocity_ && glm::length(v - lastVelocity_) > kBigImpactSpeedChange && !impactSeen_) {
            impactSeen_ = true;
            message_.show(runtime.scene(), "Big crash! F9 saves the replay", engine::Color(1.0f, 0.85f, 0.3f, 1.0f));
            messageUntil_ = now + kPromptSeconds;
        }
        lastVelocity_ = v;
        haveVelocity_ = true;
    }
    engine::input::InputSystem* system = engine::input::InputSystem::current();
    engine::input::Keyboard* keyboard = system ? system->keyboard() : nullptr;
    const bool f9 = keyboard && keyboard->isKeyPressed("f9");
    // Reading the flag also clears it, so a menu request together with F9 gives a single save.
    const bool asked = std::exchange(saveAsked_, false);
    // Only the change from up to down counts, so holding the key does not save on every frame.
    if ((f9 && !f9WasDown_) || asked) {
        std::string where, error;
        const bool saved = save(where, error);
        message_.show(runtime.scene(), saved ? "Replay saved: " + where : "Replay not saved: " + error,
                      saved ? engine::Color::white() : engine::Color(1.0f, 0.4f, 0.3f, 1.0f));
        messageUntil_ = now + 4.0f;
        if (saved) engine::log::info("[Replay] saved " + where);
        else engine::log::warning("[Replay] " + error);
    }
    f9WasDown_ = f9;
}

bool WindowRecording::save(std::string& where, std::string& error) {
    if (!recorder_) {
        error = "nothing is being recorded here";
        return false;
    }
    // With a given file, every save of the session goes to that path. Otherwise the name joins the
    // scene file's stem and the local time, so scenes/city.json gives a name starting with city-.
    if (!options_.record.empty()) {
        where = options_.record;
    } else {
        const auto folder = engine::defaultPreferencesFolder() / "replays";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
        const std::string scene = std::filesystem::path(recorder_->replay().header.scene).stem().string();
        where = (folder / (scene + "-" + stamp + ".rpl")).string();
    }
    return recorder_->save(where, error);
}

bool WindowRecording::finish(std::string& error) {
    // Without a file to record to, closing needs no save and counts as success.
    if (options_.record.empty()) return true;
    std::string where;
    return save(where, error);
}

}  // namespace app
