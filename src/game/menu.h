#pragma once
// The menu scene's main component: buttons that each load a scene, a gamepad
// choice for each of the two players (remembered across runs, and handed to the
// drivers of the next driving scene), a help panel toggled with F1 and, where
// allowed, a main panel that Escape hides and shows.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "foundation/constants.h"
#include "game/key_presses.h"

namespace game {

class Menu : public engine::Component {
    SANDBOX_COMPONENT(Menu)
public:
    struct ButtonScene {
        engine::Handle<engine::Button> Btn;
        foundation::SceneField Scene;
        void reflect(engine::Fields& f) {
            f("Btn", Btn);
            f("Scene", Scene);
        }
    };

    static constexpr const char* GamePadP1Key = "GamePadP1";
    static constexpr const char* GamePadP2Key = "GamePadP2";

    std::vector<ButtonScene> ButtonScenes;
    bool CanHideMainMenu = false;
    engine::Handle<engine::SceneObject> MainParent;
    engine::Handle<engine::SceneObject> HelpUIParent;
    engine::Handle<engine::Dropdown> GamepadPlayer1;
    engine::Handle<engine::Dropdown> GamepadPlayer2;

    // Dropdown entries last chosen, kept in the stored preferences (0 when absent).
    static int LastSelectedGamepadP1();
    static void SetLastSelectedGamepadP1(int value);
    static int LastSelectedGamepadP2();
    static void SetLastSelectedGamepadP2(int value);

    void OnChangeGamepadP1(int value);
    void OnChangeGamepadP2(int value);

    void reflect(engine::Fields& f) override;
    void onCreate() override;
    void onStart() override;
    void onFrame() override;

private:
    // The handler of one player's dropdown; `player` is 0 or 1.
    void OnChangeGamepad(int player, int value);

    std::vector<engine::Subscription> _Subscriptions;
    KeyPresses<2> _Keys{{"f1", "escape"}};
};

}  // namespace game
