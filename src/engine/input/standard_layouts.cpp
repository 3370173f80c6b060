/*
 * Describes the controls of the five device kinds and serves each description as one shared
 * object. Each build function fills a DeviceLayout by name, and the accessor below it keeps the
 * result in a function-local static, so a layout is built on first use and the same reference is
 * returned from then on. Control names are a contract: the touch screen device looks its controls
 * up by the strings registered here.
 */
#include "engine/input/standard_layouts.h"

#include <string>

namespace engine::input {

namespace {

// The order here is the order in which buttons are added to the layout and in which
// keyboardKeyNames() lists them.
constexpr std::string_view kKeys[] = {
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u",
    "v", "w", "x", "y", "z",
    "digit0", "digit1", "digit2", "digit3", "digit4", "digit5", "digit6", "digit7", "digit8", "digit9",
    "space", "enter", "escape", "tab", "backspace", "backquote", "quote", "semicolon", "comma", "period",
    "slash", "backslash", "leftBracket", "rightBracket", "minus", "equals",
    "upArrow", "downArrow", "leftArrow", "rightArrow",
    "leftShift", "rightShift", "leftCtrl", "rightCtrl", "leftAlt", "rightAlt", "leftMeta", "rightMeta",
    "contextMenu", "capsLock", "numLock", "scrollLock", "printScreen", "pause",
    "insert", "delete", "home", "end", "pageUp", "pageDown",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
    "numpad0", "numpad1", "numpad2", "numpad3", "numpad4", "numpad5", "numpad6", "numpad7", "numpad8",
    "numpad9", "numpadPlus", "numpadMinus", "numpadMultiply", "numpadDivide", "numpadEnter", "numpadPeriod",
    "numpadEquals",
};

DeviceLayout buildKeyboard() {
    DeviceLayout l("Keyboard");
    for (std::string_view k : kKeys) l.addButton(std::string(k));
    // Lets "7" stand for "digit7" by pointing at the same control, not a second button. The
    // buttons must be added first, because find() has to locate the target.
    for (char d = '0'; d <= '9'; ++d) l.addAlias(std::string(1, d), l.find(std::string("digit") + d));
    return l;
}

DeviceLayout buildMouse() {
    DeviceLayout l("Mouse");
    l.addVector2("position");
    l.addVector2("delta", DeadZone::None, true);
    l.addVector2("scroll", DeadZone::None, true);
    for (const char* b : {"leftButton", "rightButton", "middleButton", "forwardButton", "backButton"}) l.addButton(b);
    return l;
}

// The triggers are added as buttons but with their own dead zone kind, unlike the plain buttons
// below them.
DeviceLayout buildGamepad() {
    DeviceLayout l("Gamepad");
    l.addStick("leftStick");
    l.addStick("rightStick");
    l.addButton("leftTrigger", DeadZone::Trigger);
    l.addButton("rightTrigger", DeadZone::Trigger);
    for (const char* b : {"buttonSouth", "buttonEast", "buttonWest", "buttonNorth", "leftShoulder", "rightShoulder",
                          "leftStickPress", "rightStickPress", "start", "select"})
        l.addButton(b);
    l.addDpad("dpad");
    return l;
}

DeviceLayout buildTouchscreen() {
    DeviceLayout l("Touchscreen");
    // Each call adds one group of four controls under a common prefix, such as "touch3/position"
    // and "touch3/press". The Touchscreen constructor builds the same four names, so a suffix
    // changed here must change there too.
    auto addTouch = [&l](const std::string& name) {
        l.addVector2(name + "/position");
        l.addVector2(name + "/delta");
        l.addVector2(name + "/startPosition");
        l.addButton(name + "/press");
    };
    addTouch("primaryTouch");
    // Uses the same limit as the device's slot array, giving "touch0" to "touch9". With the
    // primary group that makes 11 groups, or 44 controls.
    for (int i = 0; i < kMaxTouches; ++i) addTouch("touch" + std::to_string(i));
    // The screen as a pointer: its primary touch.
    for (const char* c : {"position", "delta", "press"}) l.addAlias(c, l.find(std::string("primaryTouch/") + c));
    return l;
}

DeviceLayout buildAccelerometer() {
    DeviceLayout l("Accelerometer");
    l.addVector3("acceleration");
    return l;
}

}  // namespace

const DeviceLayout& keyboardLayout() {
    static const DeviceLayout l = buildKeyboard();
    return l;
}
const DeviceLayout& mouseLayout() {
    static const DeviceLayout l = buildMouse();
    return l;
}
const DeviceLayout& gamepadLayout() {
    static const DeviceLayout l = buildGamepad();
    return l;
}
const DeviceLayout& touchscreenLayout() {
    static const DeviceLayout l = buildTouchscreen();
    return l;
}
const DeviceLayout& accelerometerLayout() {
    static const DeviceLayout l = buildAccelerometer();
    return l;
}

// Both sides are lowered before comparing, so "gamepad" finds "Gamepad". The list calls all five
// accessors, so the first lookup builds every layout not yet built, whichever name is asked for.
const DeviceLayout* findLayout(std::string_view name) {
    const std::string key = lowerCase(name);
    for (const DeviceLayout* l :
         {&keyboardLayout(), &mouseLayout(), &gamepadLayout(), &touchscreenLayout(), &accelerometerLayout()})
        if (lowerCase(l->name()) == key) return l;
    return nullptr;
}

// The span views the constant array, so it stays valid for the whole run. The digit aliases "0" to
// "9" are not in it.
std::span<const std::string_view> keyboardKeyNames() { return kKeys; }

}  // namespace engine::input
