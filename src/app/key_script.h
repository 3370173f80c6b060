#pragma once
// Key scripts: device input for a whole run, across scene loads (a walk from
// the menu into a drive and back), as a person would give it.
//
//   {"keys": [
//     {"at": 1.0, "click": [228, 220]},        screen pixels from the top left
//     {"at": 3.0, "press": "<Keyboard>/w"},
//     {"at": 9.0, "release": "<Keyboard>/w"}
//   ]}
//
// "at" counts real seconds since the run began, not game seconds: input goes
// on while the game's time is stopped (a pause menu) or scaled. Events come in
// time order.

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace engine {
class Runtime;
namespace input {
class InputSystem;
}
}  // namespace engine

namespace app {

struct KeyEvent {
    double at = 0;
    enum class Kind { Press, Release, Click } kind = Kind::Press;
    std::string control;  // press and release: a control path
    glm::vec2 position{0.0f};  // click: pixels from the top left
};

struct KeyScript {
    std::vector<KeyEvent> events;
};

// On failure returns nullopt and sets `error` to a message naming the place.
std::optional<KeyScript> parseKeyScript(const nlohmann::json& doc, const std::string& file, std::string& error);
std::optional<KeyScript> loadKeyScript(const std::string& path, std::string& error);

// Feeds a script's events to `input` and the widget pointer at the start of each
// frame of `runtime`, before the input update. Install it before the input system
// is attached, so the events of a frame are seen in that frame.
void installKeyScript(engine::Runtime& runtime, engine::input::InputSystem& input, KeyScript script);

}  // namespace app
