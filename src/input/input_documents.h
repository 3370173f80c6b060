#pragma once
// The action documents the game carries for its two players. They are built
// into collections at run time (see player_input_actions.h).

namespace input {

// "P1Input": letters and arrows, mouse or touch for the camera, any gamepad.
extern const char* const kP1InputDocument;
// "P2Input": the numeric keypad and any gamepad; no pointer devices.
extern const char* const kP2InputDocument;

}  // namespace input
