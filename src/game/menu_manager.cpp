/*
 * Turns each button call into a scene load request on the current runtime; when no runtime exists,
 * the request is dropped with a warning.
 */
#include "game/menu_manager.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace game {

void MenuManager::LoadScene(const std::string& name) {
    if (engine::Runtime* runtime = engine::Runtime::current()) runtime->requestSceneLoad(name);
    else engine::log::warning(engine::str("[MenuManager] no running game to load ", name, " in"));
}

void MenuManager::MenuyeGit() { LoadScene(MenuScene); }
void MenuManager::ArabaParcalamayaGit() { LoadScene(CarSmashingScene); }
void MenuManager::SerbestSurus() { LoadScene(FreeDriveScene); }

}  // namespace game
