#pragma once
// The device kinds the engine knows, by the names used in control paths:
// <Keyboard>, <Mouse>, <Gamepad>, <Touchscreen>, <Accelerometer>.
//
// Keyboard keys are physical positions named after a US layout: "a".."z",
// "digit0".."digit9" (also "0".."9"), "space", "enter", "escape", "tab",
// "backspace", "upArrow", "downArrow", "leftArrow", "rightArrow", "leftShift",
// "rightShift", "leftCtrl", "rightCtrl", "leftAlt", "rightAlt", "leftMeta",
// "rightMeta", "f1".."f12", "numpad0".."numpad9", "numpadPlus", "numpadMinus",
// "numpadMultiply", "numpadDivide", "numpadEnter", "numpadPeriod",
// "numpadEquals", "equals", "minus", punctuation and the editing keys.

#include <span>
#include <string_view>

#include "engine/input/device_layout.h"

namespace engine::input {

// Touches a touch screen tracks at once ("touch0".."touch9").
inline constexpr int kMaxTouches = 10;

const DeviceLayout& keyboardLayout();
const DeviceLayout& mouseLayout();
const DeviceLayout& gamepadLayout();
const DeviceLayout& touchscreenLayout();
const DeviceLayout& accelerometerLayout();

// The layout called `name` (case-insensitive, without the angle brackets); nullptr when unknown.
const DeviceLayout* findLayout(std::string_view name);

// Every keyboard key name, in layout order.
std::span<const std::string_view> keyboardKeyNames();

}  // namespace engine::input
