/*
 * Runs the pause state from Escape and the menu's buttons. Pause saves the time scale, sets it and
 * the game bus's pitch to zero and stops the drivers; Resume undoes this from the saved scale.
 * Restart and BackToMenu go through Resume before they request a scene, so the next one does not
 * start frozen, and onDestroy covers a scene torn down while paused. Panel visibility follows from
 * _Paused and the options panel's own active flag.
 */
#include "game/pause_menu.h"

#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "game/game_controller.h"
#include "game/menu_manager.h"
#include "input/user_input.h"

namespace game {

void PauseMenu::reflect(engine::Fields& f) {
    f("PausePanel", PausePanel);
    f("OptionsPanel", OptionsPanel);
    f("ResumeButton", ResumeButton);
    f("RestartButton", RestartButton);
    f("MenuButton", MenuButton);
    f("OptionsButton", OptionsButton);
    f("OptionsBackButton", OptionsBackButton);
}

void PauseMenu::onCreate() {
    // Takes member functions without arguments; ShowOptions needs one, so its two buttons are
    // subscribed separately below.
    auto bind = [this](const engine::Handle<engine::Button>& button, auto action) {
        if (button) _Clicks.push_back(button->onClick.subscribe([this, action] { (this->*action)(); }));
    };
    bind(ResumeButton, &PauseMenu::Resume);
    bind(RestartButton, &PauseMenu::Restart);
    bind(MenuButton, &PauseMenu::BackToMenu);
    if (OptionsButton) _Clicks.push_back(OptionsButton->onClick.subscribe([this] { ShowOptions(true); }));
    if (OptionsBackButton) _Clicks.push_back(OptionsBackButton->onClick.subscribe([this] { ShowOptions(false); }));
    // _Paused is still false here, so this hides both panels whatever state the scene gave them.
    ShowPanels();
}

void PauseMenu::onStart() { _Keys.reset(); }

void PauseMenu::onFrame() {
    // One press takes one step: from the open options it goes back to the pause panel, and only
    // the next press resumes the game.
    if (!_Keys.poll()[0]) return;
    if (!_Paused) Pause();
    else if (OptionsShown()) ShowOptions(false);
    else Resume();
}

void PauseMenu::ShowPanels() {
    if (PausePanel) PausePanel->setActive(_Paused && !OptionsShown());
    if (OptionsPanel && !_Paused) OptionsPanel->setActive(false);
}

void PauseMenu::ShowOptions(bool show) {
    if (!_Paused) return;
    // This must come before ShowPanels, which reads the options panel's state to decide whether
    // the pause panel shows.
    if (OptionsPanel) OptionsPanel->setActive(show);
    ShowPanels();
}

void PauseMenu::Pause() {
    // Without this guard a second call would save the zero scale as the one to return to, and
    // Resume would leave the game frozen.
    if (_Paused) return;
    _Paused = true;
    _TimeScaleBeforePause = engine::Time::timeScale();
    engine::Time::setTimeScale(0.0f);
    // The game's sounds stop with its clock; the menu's own bus plays on.
    engine::audio::setBusPitch("bus:/Game", 0.0f);
    SetDriversPaused(true);
    ShowPanels();
}

void PauseMenu::Resume() {
    if (!_Paused) return;
    _Paused = false;
    engine::Time::setTimeScale(_TimeScaleBeforePause);
    // The pitch is not saved separately but set from the time scale: a game that ran at 0.5 before
    // the pause gets its sounds back at pitch 0.5.
    engine::audio::setBusPitch("bus:/Game", _TimeScaleBeforePause);
    SetDriversPaused(false);
    ShowPanels();
}

void PauseMenu::SetDriversPaused(bool paused) {
    if (paused) {
        // The players' drivers let go of their controls, and the game
        // controller's shortcuts (respawn, next car, time scale) wait.
        for (input::UserInput* driver : scene().findComponents<input::UserInput>()) driver->OnSetPause(true);
        _StoppedComponents.clear();
        // A controller that was already disabled is not recorded, so resuming does not switch it
        // on.
        if (GameController* controller = GameController::Instance(); controller && controller->enabled()) {
            controller->setEnabled(false);
            _StoppedComponents.emplace_back(controller);
        }
        return;
    }
    for (input::UserInput* driver : scene().findComponents<input::UserInput>()) driver->OnSetPause(false);
    for (auto& c : _StoppedComponents)
        if (c) c->setEnabled(true);
    _StoppedComponents.clear();
}

void PauseMenu::Restart() {
    Resume();
    engine::Runtime* runtime = engine::Runtime::current();
    if (!runtime) return;
    // Carries the present split-screen mode over to the reloaded scene, since the controller
    // instance holding it belongs to the scene being replaced.
    if (const GameController* controller = GameController::Instance()) GameController::SplitScreenOnNextStart = controller->SplitScreen;
    // The index is preferred; a negative one falls back to the scene's name, and with neither
    // nothing is requested.
    if (runtime->activeSceneIndex() >= 0) runtime->requestSceneLoad(runtime->activeSceneIndex());
    else if (!runtime->activeSceneName().empty()) runtime->requestSceneLoad(runtime->activeSceneName());
    else engine::log::warning("[PauseMenu] the scene was not loaded from a file; it cannot be restarted");
}

void PauseMenu::BackToMenu() {
    Resume();
    MenuManager::LoadScene(MenuManager::MenuScene);
}

void PauseMenu::onDestroy() {
    if (!_Paused) return;
    // Restores just the time scale and the bus pitch; unlike Resume, it leaves the drivers and
    // panels alone during teardown.
    engine::Time::setTimeScale(_TimeScaleBeforePause);
    engine::audio::setBusPitch("bus:/Game", _TimeScaleBeforePause);
}

}  // namespace game
