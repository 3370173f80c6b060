#pragma once
// The groups a car's lamps belong to, and the indicator modes.

#include <span>

namespace damage {

enum class CarLightType { Main = 0, Brake = 1, TurnLeft = 2, TurnRight = 3, Reverse = 4 };
std::span<const char* const> enumNames(CarLightType);

// Blink modes; Alarm blinks both sides and is reported as the right indicator.
enum class TurnsStates { Off = 0, Left = 1, Right = 2, Alarm = 3 };
std::span<const char* const> enumNames(TurnsStates);

}  // namespace damage
