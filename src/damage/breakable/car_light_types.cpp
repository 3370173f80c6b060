/*
 * Gives each lamp enum its names in value order, so an enumerator's value is the index of its
 * name.
 */
#include "damage/breakable/car_light_types.h"

namespace damage {

std::span<const char* const> enumNames(CarLightType) {
    // Static, because the returned span only points at the array.
    static const char* const names[] = {"Main", "Brake", "TurnLeft", "TurnRight", "Reverse"};
    return names;
}

std::span<const char* const> enumNames(TurnsStates) {
    static const char* const names[] = {"Off", "Left", "Right", "Alarm"};
    return names;
}

}  // namespace damage
