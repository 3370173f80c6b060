/*
 * Picks the starting scene: an explicit --scene wins and is not checked against the build list,
 * otherwise the list's order decides.
 */
#include "app/start_scene.h"

#include <algorithm>

#include "engine/core/resources.h"
#include "game/menu_manager.h"

namespace app {

std::optional<std::string> startScene(const Options& options, RunKind kind, std::string& error) {
    if (!options.scene.empty()) return options.scene;
    const auto& build = engine::resources().buildScenes();
    if (kind == RunKind::Window) {
        if (build.empty()) {
            error = "the build's scene list is empty";
            return std::nullopt;
        }
        return build.front();
    }
    // With the menu listed first and a driving scene second, a headless run gets the second and a
    // window the first.
    const auto first = std::find_if(build.begin(), build.end(), [](const std::string& s) { return s != game::MenuManager::MenuScene; });
    if (first == build.end()) {
        error = "the build's scene list holds no scene but the menu";
        return std::nullopt;
    }
    return *first;
}

}  // namespace app
