#pragma once
// The pause menu of a driving scene. Escape opens it and stops the game's time
// (physics, routines and the players' controls with it); it offers resume,
// restart, back to the menu and the options panel. Whatever way the scene is
// left, the time scale it had before the pause comes back, since the time
// scale outlives the scene.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "game/key_presses.h"

namespace game {

class PauseMenu : public engine::Component {
    SANDBOX_COMPONENT(PauseMenu)
public:
    engine::Handle<engine::SceneObject> PausePanel;    // shown while paused
    engine::Handle<engine::SceneObject> OptionsPanel;  // shown instead of it while the options are open
    engine::Handle<engine::Button> ResumeButton;
    engine::Handle<engine::Button> RestartButton;
    engine::Handle<engine::Button> MenuButton;
    engine::Handle<engine::Button> OptionsButton;
    engine::Handle<engine::Button> OptionsBackButton;

    bool IsPaused() const { return _Paused; }
    bool OptionsShown() const { return OptionsPanel && OptionsPanel->activeSelf(); }
    void Pause();
    void Resume();
    // Reloads the scene (or goes back to the menu) running at the time scale it had before the pause.
    void Restart();
    void BackToMenu();
    void ShowOptions(bool show);

    void reflect(engine::Fields& f) override;
    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onDestroy() override;

private:
    void SetDriversPaused(bool paused);
    void ShowPanels();

    bool _Paused = false;
    float _TimeScaleBeforePause = 1.0f;
    std::vector<engine::Handle<engine::Component>> _StoppedComponents;
    std::vector<engine::Subscription> _Clicks;
    KeyPresses<1> _Keys{{"escape"}};
};

}  // namespace game
