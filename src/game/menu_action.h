#pragma once
// A menu button that does something other than loading a scene: quit the game,
// start a scene in split screen, or show and hide a panel (options).

#include <array>
#include <span>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "foundation/constants.h"

namespace game {

enum class MenuActionKind { Quit = 0, SplitScreen = 1, TogglePanel = 2 };
inline std::span<const char* const> enumNames(MenuActionKind) {
    static constexpr std::array<const char*, 3> names{"Quit", "SplitScreen", "TogglePanel"};
    return names;
}

class MenuAction : public engine::Component {
    SANDBOX_COMPONENT(MenuAction)
public:
    engine::Handle<engine::Button> Btn;       // default: the button on this object
    MenuActionKind Action = MenuActionKind::TogglePanel;
    foundation::SceneField Scene;             // SplitScreen: the scene to start
    engine::Handle<engine::SceneObject> Panel;  // TogglePanel: the panel to show or hide

    void Run();

    void reflect(engine::Fields& f) override;
    void onCreate() override;

private:
    engine::Subscription _Click;
};

}  // namespace game
