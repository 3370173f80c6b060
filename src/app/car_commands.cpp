/*
 * Sends a driver's command to the part of the vehicle that can carry it out, narrowing step by
 * step: a reset suits any vehicle, gears and the trailer need a car, lights need a lighting
 * component on that car. A command that fails one of these checks ends there with a log line. The
 * other two functions translate a drive script's command and supply the name that the log prints.
 */
#include "app/car_commands.h"

#include "damage/breakable/car_lighting.h"
#include "engine/core/log.h"
#include "vehicle/car_controller.h"

namespace app {

using vehicle::DriverCommand;

void carryOutCommand(vehicle::VehicleController& vehicle, DriverCommand command) {
    if (command == DriverCommand::ResetVehicle) {
        vehicle.ResetVehicle();
        return;
    }
    auto* car = dynamic_cast<vehicle::CarController*>(&vehicle);
    if (!car) {
        engine::log::info(engine::str(driverCommandName(command), ": ", vehicle.object().name(), " is not a car"));
        return;
    }
    using damage::TurnsStates;
    // May be null: gears and the trailer are dealt with before that is checked, so they work on a
    // car without lights too.
    auto* lighting = car->object().getComponent<damage::CarLighting>();
    switch (command) {
        case DriverCommand::NextGear: car->NextGear(); return;
        case DriverCommand::PrevGear: car->PrevGear(); return;
        case DriverCommand::ConnectTrailer: car->TryConnectDisconnectTrailer(); return;
        case DriverCommand::ResetVehicle: return;
        default: break;
    }
    if (!lighting) {
        engine::log::info(engine::str(driverCommandName(command), ": this car has no lights to switch"));
        return;
    }
    if (command == DriverCommand::SwitchMainLights) lighting->SwitchMainLights();
    else if (command == DriverCommand::LeftTurnSignal) lighting->TurnsEnable(TurnsStates::Left);
    else if (command == DriverCommand::RightTurnSignal) lighting->TurnsEnable(TurnsStates::Right);
    else if (command == DriverCommand::Alarm) lighting->TurnsEnable(TurnsStates::Alarm);
}

DriverCommand toDriverCommand(DriveCommand command) {
    switch (command) {
        case DriveCommand::NextGear: return DriverCommand::NextGear;
        case DriveCommand::PrevGear: return DriverCommand::PrevGear;
        case DriveCommand::ResetVehicle: return DriverCommand::ResetVehicle;
        case DriveCommand::ConnectTrailer: return DriverCommand::ConnectTrailer;
        case DriveCommand::SwitchMainLights: return DriverCommand::SwitchMainLights;
    }
    // Reached only with a value that matches no case; the function still has to return a command.
    return DriverCommand::NextGear;
}

// The names are string literals, so a caller may keep the pointer and must not free it. A value
// without a case gives "?" rather than null, which keeps the result printable.
const char* driverCommandName(DriverCommand command) {
    switch (command) {
        case DriverCommand::NextGear: return "NextGear";
        case DriverCommand::PrevGear: return "PrevGear";
        case DriverCommand::ResetVehicle: return "ResetVehicle";
        case DriverCommand::ConnectTrailer: return "ConnectTrailer";
        case DriverCommand::SwitchMainLights: return "SwitchMainLights";
        case DriverCommand::LeftTurnSignal: return "LeftTurnSignal";
        case DriverCommand::RightTurnSignal: return "RightTurnSignal";
        case DriverCommand::Alarm: return "Alarm";
    }
    return "?";
}

}  // namespace app
