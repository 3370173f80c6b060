/*
 * Translates between SDL's physical scancodes and the engine's key names, in both directions. One
 * table maps codes to names, and the name lookup builds its own index by running every scancode
 * through the code lookup. Both directions therefore rest on the same entries, and a key is added
 * or renamed in one place. Each of the two maps is built on first use and then kept.
 */
#include "engine/input/sdl_key_names.h"

#include <SDL2/SDL_scancode.h>

#include <cctype>
#include <map>
#include <string>

namespace engine::input {

namespace {
// The views point at string literals, which live as long as the program, so the map can hold them
// and hand them out without copying text.
std::map<int, std::string_view> buildTable() {
    std::map<int, std::string_view> t;
    static constexpr std::string_view letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                                   "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    // Relies on SDL numbering A to Z in one unbroken run: i = 2 gives SDL_SCANCODE_C and "c".
    for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = letters[i];
    static constexpr std::string_view digits[] = {"digit1", "digit2", "digit3", "digit4", "digit5",
                                                  "digit6", "digit7", "digit8", "digit9", "digit0"};
    for (int i = 0; i < 10; ++i) t[SDL_SCANCODE_1 + i] = digits[i];  // SDL orders 1..9 then 0
    static constexpr std::string_view functions[] = {"f1", "f2", "f3", "f4",  "f5",  "f6",
                                                     "f7", "f8", "f9", "f10", "f11", "f12"};
    for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F1 + i] = functions[i];
    static constexpr std::string_view numpad[] = {"numpad1", "numpad2", "numpad3", "numpad4", "numpad5",
                                                  "numpad6", "numpad7", "numpad8", "numpad9", "numpad0"};
    // The keypad run also starts at 1 and ends with 0, so i = 9 lands on SDL_SCANCODE_KP_0 and
    // "numpad0". Listing numpad0 first would shift every name by one key.
    for (int i = 0; i < 10; ++i) t[SDL_SCANCODE_KP_1 + i] = numpad[i];
    // These keys are paired one by one instead of by offset. Spellings have to match the keyboard
    // layout's key list, capitals aside only where a lookup ignores case.
    const std::pair<int, std::string_view> rest[] = {
        {SDL_SCANCODE_RETURN, "enter"}, {SDL_SCANCODE_ESCAPE, "escape"}, {SDL_SCANCODE_BACKSPACE, "backspace"},
        {SDL_SCANCODE_TAB, "tab"}, {SDL_SCANCODE_SPACE, "space"}, {SDL_SCANCODE_MINUS, "minus"},
        {SDL_SCANCODE_EQUALS, "equals"}, {SDL_SCANCODE_LEFTBRACKET, "leftBracket"},
        {SDL_SCANCODE_RIGHTBRACKET, "rightBracket"}, {SDL_SCANCODE_BACKSLASH, "backslash"},
        {SDL_SCANCODE_SEMICOLON, "semicolon"}, {SDL_SCANCODE_APOSTROPHE, "quote"}, {SDL_SCANCODE_GRAVE, "backquote"},
        {SDL_SCANCODE_COMMA, "comma"}, {SDL_SCANCODE_PERIOD, "period"}, {SDL_SCANCODE_SLASH, "slash"},
        {SDL_SCANCODE_CAPSLOCK, "capsLock"}, {SDL_SCANCODE_PRINTSCREEN, "printScreen"},
        {SDL_SCANCODE_SCROLLLOCK, "scrollLock"}, {SDL_SCANCODE_PAUSE, "pause"}, {SDL_SCANCODE_INSERT, "insert"},
        {SDL_SCANCODE_HOME, "home"}, {SDL_SCANCODE_PAGEUP, "pageUp"}, {SDL_SCANCODE_DELETE, "delete"},
        {SDL_SCANCODE_END, "end"}, {SDL_SCANCODE_PAGEDOWN, "pageDown"}, {SDL_SCANCODE_RIGHT, "rightArrow"},
        {SDL_SCANCODE_LEFT, "leftArrow"}, {SDL_SCANCODE_DOWN, "downArrow"}, {SDL_SCANCODE_UP, "upArrow"},
        {SDL_SCANCODE_NUMLOCKCLEAR, "numLock"}, {SDL_SCANCODE_KP_DIVIDE, "numpadDivide"},
        {SDL_SCANCODE_KP_MULTIPLY, "numpadMultiply"}, {SDL_SCANCODE_KP_MINUS, "numpadMinus"},
        {SDL_SCANCODE_KP_PLUS, "numpadPlus"}, {SDL_SCANCODE_KP_ENTER, "numpadEnter"},
        {SDL_SCANCODE_KP_PERIOD, "numpadPeriod"}, {SDL_SCANCODE_KP_EQUALS, "numpadEquals"},
        {SDL_SCANCODE_APPLICATION, "contextMenu"}, {SDL_SCANCODE_LCTRL, "leftCtrl"},
        {SDL_SCANCODE_LSHIFT, "leftShift"}, {SDL_SCANCODE_LALT, "leftAlt"}, {SDL_SCANCODE_LGUI, "leftMeta"},
        {SDL_SCANCODE_RCTRL, "rightCtrl"}, {SDL_SCANCODE_RSHIFT, "rightShift"}, {SDL_SCANCODE_RALT, "rightAlt"},
        {SDL_SCANCODE_RGUI, "rightMeta"},
    };
    for (const auto& [code, name] : rest) t[code] = name;
    return t;
}
}  // namespace

// Any code without an entry, negative or out of range included, simply misses in the map and gives
// an empty view.
std::string_view keyNameOfScancode(int scancode) {
    static const std::map<int, std::string_view> table = buildTable();
    auto it = table.find(scancode);
    return it == table.end() ? std::string_view{} : it->second;
}

int scancodeOfKeyName(std::string_view name) {
    auto lower = [](std::string_view text) {
        std::string out(text);
        // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
        // text, hence the cast to unsigned char first.
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    // Keys are stored in lower case and the argument is lowered the same way, so "LeftShift" and
    // "leftshift" both find the entry made from "leftShift".
    static const std::map<std::string, int> reverse = [&] {
        std::map<std::string, int> r;
        for (int code = 0; code < SDL_NUM_SCANCODES; ++code)
            if (const std::string_view n = keyNameOfScancode(code); !n.empty()) r.emplace(lower(n), code);
        return r;
    }();
    // Only full names are indexed. The layout's short digit aliases are not, so "digit5" finds its
    // key while "5" gives 0.
    auto it = reverse.find(lower(name));
    return it == reverse.end() ? 0 : it->second;
}

}  // namespace engine::input
