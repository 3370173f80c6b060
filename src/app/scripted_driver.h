#pragma once
// A driver that replays a drive script on one car: it holds the script's five
// control values and carries out its commands at their time. It keeps the car's
// controls for itself, also against a player rig that binds the car later.

#include <functional>
#include <memory>

#include "app/drive_script.h"
#include "engine/core/component.h"
#include "vehicle/car_control.h"
#include "vehicle/driver_commands.h"

namespace vehicle {
class CarController;
}

namespace app {

class ScriptedDriver : public engine::Component, public vehicle::ICarControl {
    SANDBOX_COMPONENT(ScriptedDriver)
public:
    // The script outlives the run; `car` is the script's car index this driver follows.
    void drive(std::shared_ptr<const DriveScript> script, int car);
    // Values set directly (the figures tool steers this way); a script overrides them at its events.
    DriverValues values;
    // Instead of a script: called at each fixed step where the script would be read, to set
    // `values` and give commands through carryOut (a replay drives this way, at the same point
    // of the step as the script it replays).
    using Feed = std::function<void(ScriptedDriver&)>;
    void follow(Feed feed) { feed_ = std::move(feed); }
    void carryOut(vehicle::DriverCommand command);

    float Acceleration() const override { return values.acceleration; }
    float BrakeReverse() const override { return values.brakeReverse; }
    float Horizontal() const override { return values.horizontal; }
    bool HandBrake() const override { return values.handBrake; }
    bool Boost() const override { return values.boost; }

    void onCreate() override;
    void onFixedStep() override;

private:
    Feed feed_;
    std::shared_ptr<const DriveScript> script_;
    std::unique_ptr<DrivePlayback> playback_;
    engine::Handle<vehicle::CarController> car_;
};

}  // namespace app
