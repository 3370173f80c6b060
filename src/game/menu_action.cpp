/*
 * Subscribes once to a button's click in onCreate and, on each click, has Run act on the Action,
 * Scene and Panel fields as they stand at that moment.
 */
#include "game/menu_action.h"

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "game/game_controller.h"
#include "game/menu_manager.h"

namespace game {

void MenuAction::reflect(engine::Fields& f) {
    f("Btn", Btn);
    f("Action", Action);
    f("Scene", Scene);
    f("Panel", Panel);
}

void MenuAction::onCreate() {
    if (!Btn) Btn = engine::Handle<engine::Button>(object().getComponent<engine::Button>());
    if (Btn) _Click = Btn->onClick.subscribe([this] { Run(); });
    else engine::log::warning(engine::str("[MenuAction] ", object().name(), " has no button to listen to"));
}

void MenuAction::Run() {
    switch (Action) {
        case MenuActionKind::Quit:
            engine::platform::requestQuit();
            break;
        case MenuActionKind::SplitScreen:
            // The flag is static, so it outlives this menu's scene and is still set when the
            // requested scene starts.
            GameController::SplitScreenOnNextStart = true;
            MenuManager::LoadScene(Scene.SceneName);
            break;
        case MenuActionKind::TogglePanel:
            if (Panel) Panel->setActive(!Panel->activeSelf());
            break;
    }
}

}  // namespace game
