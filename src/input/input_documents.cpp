/*
 * Holds the default controls of both players as JSON text in two constants; nothing here runs.
 * Each document has a single map called Input, the name PlayerInputCollection looks up, and its
 * control schemes name the groups that most bindings list. Document name, action name and default
 * key together make up the preference entry of a changed key, so renaming any of them in a
 * document in use leaves changes saved earlier unread. ViewDelta brings unlike devices to a common
 * scale: a stick pushed fully to 1 gives 5 with factor 5, as does a mouse movement of 10 with
 * factor 0.5.
 */
#include "input/input_documents.h"

namespace input {

// Both documents list the same fifteen actions in the same order; only the
// bindings differ. The gamepad bindings and the schemes are identical so that a
// pad behaves the same for either player.

const char* const kP1InputDocument = R"JSON({
 "name": "P1Input",
 "maps": [{"name": "Input", "actions": [
  {"name": "Acceleration", "type": "value", "expectedControlType": "axis", "bindings": [
    {"path": "<Keyboard>/w", "groups": "Keyboard"},
    {"path": "<Keyboard>/upArrow", "groups": "Keyboard"},
    {"path": "<Gamepad>/rightTrigger", "groups": "Gamepad"}]},
  {"name": "BrakeReverse", "type": "value", "expectedControlType": "axis", "bindings": [
    {"path": "<Keyboard>/s", "groups": "Keyboard"},
    {"path": "<Keyboard>/downArrow", "groups": "Keyboard"},
    {"path": "<Gamepad>/leftTrigger", "groups": "Gamepad"}]},
  {"name": "Steer", "type": "value", "expectedControlType": "axis", "bindings": [
    {"composite": "axis", "groups": "", "parts": [
      {"name": "negative", "path": "<Keyboard>/a", "groups": "Keyboard"},
      {"name": "positive", "path": "<Keyboard>/d", "groups": "Keyboard"}]},
    {"composite": "axis", "groups": "", "parts": [
      {"name": "negative", "path": "<Keyboard>/leftArrow", "groups": "Keyboard"},
      {"name": "positive", "path": "<Keyboard>/rightArrow", "groups": "Keyboard"}]},
    {"path": "<Gamepad>/leftStick/x", "groups": "Gamepad;Keyboard"}]},
  {"name": "HandBrake", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/space", "groups": "Keyboard"},
    {"path": "<Gamepad>/buttonEast", "groups": "Gamepad"}]},
  {"name": "NextGear", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/leftShift", "groups": "Keyboard"},
    {"path": "<Keyboard>/rightShift", "groups": "Keyboard"},
    {"path": "<Gamepad>/rightShoulder", "groups": "Gamepad"}]},
  {"name": "PrevGear", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/leftCtrl", "groups": "Keyboard"},
    {"path": "<Keyboard>/rightCtrl", "groups": "Keyboard"},
    {"path": "<Gamepad>/leftShoulder", "groups": "Gamepad"}]},
  {"name": "Lights", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/l", "groups": "Keyboard"},
    {"path": "<Gamepad>/leftStickPress", "groups": "Gamepad"}]},
  {"name": "LeftTurnSignal", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/q", "groups": "Keyboard"},
    {"path": "<Gamepad>/dpad/left", "groups": "Gamepad"}]},
  {"name": "RightTurnSignal", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/e", "groups": "Keyboard"},
    {"path": "<Gamepad>/dpad/right", "groups": "Gamepad"}]},
  {"name": "Alarm", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/x", "groups": "Keyboard"},
    {"path": "<Gamepad>/dpad/up", "groups": "Gamepad"}]},
  {"name": "ResetCar", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/r", "groups": "Keyboard"},
    {"path": "<Gamepad>/buttonWest", "groups": "Gamepad"}]},
  {"name": "ChangeView", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/c", "groups": "Keyboard"},
    {"path": "<Gamepad>/buttonNorth", "groups": "Gamepad"}]},
  {"name": "ViewDelta", "type": "value", "expectedControlType": "vector2", "bindings": [
    {"path": "<Gamepad>/rightStick", "groups": "Gamepad", "processors": "scale(factor=5)"},
    {"path": "<Mouse>/delta", "groups": "Keyboard", "processors": "scale(factor=0.5)"},
    {"path": "<Touchscreen>/delta", "groups": "Keyboard", "processors": "scale(factor=0.5)"}]},
  {"name": "ConnectTrailer", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/t", "groups": "Keyboard"},
    {"path": "<Gamepad>/dpad/down", "groups": "Gamepad"}]},
  {"name": "Boost", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/f"},
    {"path": "<Gamepad>/buttonSouth"}]}
 ]}],
 "controlSchemes": [
  {"name": "Gamepad", "bindingGroup": "Gamepad", "devices": [{"path": "<Gamepad>", "optional": false}]},
  {"name": "Keyboard", "bindingGroup": "Keyboard", "devices": [
    {"path": "<Keyboard>", "optional": false}, {"path": "<Mouse>", "optional": false}]}]
})JSON";

// Gives each action, and each side of Steer, one key at most, where the first document often has
// two. That decides what Rebind may take away: moving numpad8 to the first player would leave
// Acceleration here without a key, so it is refused, while w can be taken from the first player
// because upArrow still accelerates. The numpadMinus key is not caught by the reserved name minus,
// since IsReservedKey compares whole names. ViewDelta has no keyboard binding, so KeyboardSlots
// yields nothing for it and a key screen built on those slots would not list it.
const char* const kP2InputDocument = R"JSON({
 "name": "P2Input",
 "maps": [{"name": "Input", "actions": [
  {"name": "Acceleration", "type": "value", "expectedControlType": "axis", "bindings": [
    {"path": "<Keyboard>/numpad8", "groups": "Keyboard"},
    {"path": "<Gamepad>/rightTrigger", "groups": "Gamepad"}]},
  {"name": "BrakeReverse", "type": "value", "expectedControlType": "axis", "bindings": [
    {"path": "<Keyboard>/numpad5", "groups": "Keyboard"},
    {"path": "<Gamepad>/leftTrigger", "groups": "Gamepad"}]},
  {"name": "Steer", "type": "value", "expectedControlType": "axis", "bindings": [
    {"composite": "axis", "groups": "", "parts": [
      {"name": "negative", "path": "<Keyboard>/numpad4", "groups": "Keyboard"},
      {"name": "positive", "path": "<Keyboard>/numpad6", "groups": "Keyboard"}]},
    {"path": "<Gamepad>/leftStick/x", "groups": "Gamepad;Keyboard"}]},
  {"name": "HandBrake", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/numpad0", "groups": "Keyboard"},
    {"path": "<Gamepad>/buttonEast", "groups": "Gamepad"}]},
  {"name": "NextGear", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/numpadPlus", "groups": "Keyboard"},
    {"path": "<Gamepad>/rightShoulder", "groups": "Gamepad"}]},
  {"name": "PrevGear", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/numpadMinus", "groups": "Keyboard"},
    {"path": "<Gamepad>/leftShoulder", "groups": "Gamepad"}]},
  {"name": "Lights", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/numpadMultiply", "groups": "Keyboard"},
    {"path": "<Gamepad>/leftStickPress", "groups": "Gamepad"}]},
  {"name": "LeftTurnSignal", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/numpad7", "groups": "Keyboard"},
    {"path": "<Gamepad>/dpad/left", "groups": "Gamepad"}]},
  {"name": "RightTurnSignal", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/numpad9", "groups": "Keyboard"},
    {"path": "<Gamepad>/dpad/right", "groups": "Gamepad"}]},
  {"name": "Alarm", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/numpad2", "groups": "Keyboard"},
    {"path": "<Gamepad>/dpad/up", "groups": "Gamepad"}]},
  {"name": "ResetCar", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/numpadDivide", "groups": "Keyboard"},
    {"path": "<Gamepad>/buttonWest", "groups": "Gamepad"}]},
  {"name": "ChangeView", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/numpad1", "groups": "Keyboard"},
    {"path": "<Gamepad>/buttonNorth", "groups": "Gamepad"}]},
  {"name": "ViewDelta", "type": "value", "expectedControlType": "vector2", "bindings": [
    {"path": "<Gamepad>/rightStick", "groups": "Gamepad", "processors": "scale(factor=5)"}]},
  {"name": "ConnectTrailer", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/numpadEnter", "groups": "Keyboard"},
    {"path": "<Gamepad>/dpad/down", "groups": "Gamepad"}]},
  {"name": "Boost", "type": "button", "expectedControlType": "button", "bindings": [
    {"path": "<Keyboard>/numpad3"},
    {"path": "<Gamepad>/buttonSouth"}]}
 ]}],
 "controlSchemes": [
  {"name": "Gamepad", "bindingGroup": "Gamepad", "devices": [{"path": "<Gamepad>", "optional": false}]},
  {"name": "Keyboard", "bindingGroup": "Keyboard", "devices": [
    {"path": "<Keyboard>", "optional": false}, {"path": "<Mouse>", "optional": false}]}]
})JSON";

}  // namespace input
