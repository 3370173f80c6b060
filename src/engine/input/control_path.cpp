/*
 * Turns the text of a device or control path into a layout and, for controls, an index into that
 * layout's table. Both parsers split off the bracketed name first, then look up the layout, then
 * the control. Each failure stops the parse and describes itself through the optional problem
 * pointer, which is left untouched on success.
 */
#include "engine/input/control_path.h"

#include "engine/core/log.h"
#include "engine/input/standard_layouts.h"

namespace engine::input {

namespace {
void tell(std::string* problem, std::string text) {
    if (problem) *problem = std::move(text);
}

// Splits "<Layout>rest" into the layout name and rest; false when the brackets are missing.
bool splitLayout(std::string_view text, std::string_view& layout, std::string_view& rest) {
    if (text.size() < 2 || text.front() != '<') return false;
    const auto close = text.find('>');
    // A close of 1 means "<>", an empty name. For "<Gamepad>/leftStick/x" close is 8, giving
    // "Gamepad" and "/leftStick/x".
    if (close == std::string_view::npos || close == 1) return false;
    layout = text.substr(1, close - 1);
    rest = text.substr(close + 1);
    return true;
}
}  // namespace

const DeviceLayout* parseLayoutPath(std::string_view text, std::string* problem) {
    std::string_view name, rest;
    if (!splitLayout(text, name, rest) || !rest.empty()) {
        tell(problem, str("\"", text, "\" is not a device path like \"<Gamepad>\""));
        return nullptr;
    }
    const DeviceLayout* layout = findLayout(name);
    if (!layout) tell(problem, str("unknown device \"<", name, ">\""));
    return layout;
}

std::optional<ControlPath> parseControlPath(std::string_view text, std::string* problem) {
    std::string_view name, rest;
    // The size test turns away "<Keyboard>/", which has a slash but no control after it.
    if (!splitLayout(text, name, rest) || rest.size() < 2 || rest.front() != '/') {
        tell(problem, str("\"", text, "\" is not a control path like \"<Keyboard>/w\""));
        return std::nullopt;
    }
    const DeviceLayout* layout = findLayout(name);
    if (!layout) {
        tell(problem, str("unknown device \"<", name, ">\" in \"", text, "\""));
        return std::nullopt;
    }
    const int control = layout->find(rest.substr(1));
    if (control < 0) {
        tell(problem, str("<", layout->name(), "> has no control \"", rest.substr(1), "\""));
        return std::nullopt;
    }
    return ControlPath{layout, control, std::string(text)};
}

}  // namespace engine::input
