#pragma once
// Drive scripts: timed control values and commands for scripted runs.
//
//   {"events": [
//     {"at": 0.0, "Acceleration": 1},
//     {"at": 4.5, "Acceleration": 0, "BrakeReverse": 1, "command": "NextGear", "car": 0}
//   ]}
//
// Values hold until set again; events come in time order; "car" (default 0)
// picks the player car an event drives (any index below the run's --cars).

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

// Headless runs drive at most this many cars (--cars), so script car indices stay below it.
inline constexpr int kMaxHeadlessCars = 1000;

enum class DriveCommand { NextGear, PrevGear, ResetVehicle, ConnectTrailer, SwitchMainLights };
const char* driveCommandName(DriveCommand c);

struct DriveEvent {
    double at = 0;  // game seconds
    int car = 0;
    std::optional<float> acceleration, brakeReverse, horizontal;
    std::optional<bool> handBrake, boost;
    std::optional<DriveCommand> command;
};

struct DriveScript {
    std::vector<DriveEvent> events;
};

// Parses a script; on failure returns nullopt and sets `error` to a message
// naming the place ("<file>: /events/3/at: ...").
std::optional<DriveScript> parseDriveScript(const nlohmann::json& doc, const std::string& file, std::string& error);
std::optional<DriveScript> loadDriveScript(const std::string& path, std::string& error);

// The driver values one car holds at a time, replayed from a script.
struct DriverValues {
    float acceleration = 0, brakeReverse = 0, horizontal = 0;
    bool handBrake = false, boost = false;
};

// Walks a script forward in time for one car.
class DrivePlayback {
public:
    DrivePlayback(const DriveScript& script, int car) : script_(&script), car_(car) {}
    // Applies every event of this car with at <= now not yet applied; returns
    // their commands in order.
    std::vector<DriveCommand> advance(double now);
    const DriverValues& values() const { return values_; }

private:
    const DriveScript* script_;
    int car_;
    std::size_t next_ = 0;
    DriverValues values_;
};

}  // namespace app
