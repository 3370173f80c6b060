#pragma once
// The commands a driver gives its car besides the five control values, announced
// as they are given: a recorder stores them with the moment they came, so that a
// replay can give the same command at the same point of the frame.

#include <cstdint>

#include "engine/core/event.h"

namespace vehicle {

class VehicleController;

enum class DriverCommand : std::uint8_t {
    NextGear,
    PrevGear,
    ResetVehicle,
    ConnectTrailer,
    SwitchMainLights,
    LeftTurnSignal,
    RightTurnSignal,
    Alarm,
};
inline constexpr int kDriverCommandCount = 8;

// Raised before the command is carried out, with the vehicle it is given to.
engine::Event<VehicleController&, DriverCommand>& driverCommandGiven();

inline void announceDriverCommand(VehicleController& vehicle, DriverCommand command) {
    driverCommandGiven().invoke(vehicle, command);
}

}  // namespace vehicle
