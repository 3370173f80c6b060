#pragma once
// Scene changes for buttons to call: back to the menu, car smashing, free drive.

#include "engine/core/component.h"

namespace game {

class MenuManager : public engine::Component {
    SANDBOX_COMPONENT(MenuManager)
public:
    static constexpr const char* MenuScene = "menulevel";
    static constexpr const char* CarSmashingScene = "MobileScene";
    static constexpr const char* FreeDriveScene = "mp1";

    void MenuyeGit();
    void ArabaParcalamayaGit();
    void SerbestSurus();

    // Asks the running game to replace the current scene with `name` at the end of the frame.
    static void LoadScene(const std::string& name);
};

}  // namespace game
