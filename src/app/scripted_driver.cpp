/*
 * Stands in as a car's controls: onCreate installs this object on the CarController, and
 * onFixedStep refreshes `values`, which the ICarControl getters hand out. The values come from a
 * feed, a script or direct setting.
 */
#include "app/scripted_driver.h"

#include "app/car_commands.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "vehicle/car_controller.h"

namespace app {

// A null script drops the playback, and `values` then stay as they were last set.
void ScriptedDriver::drive(std::shared_ptr<const DriveScript> script, int car) {
    script_ = std::move(script);
    playback_ = script_ ? std::make_unique<DrivePlayback>(*script_, car) : nullptr;
}

void ScriptedDriver::onCreate() {
    car_ = engine::Handle<vehicle::CarController>(object().getComponent<vehicle::CarController>());
    if (!car_) {
        engine::log::error(engine::str("[", object().name(), "] ScriptedDriver without CarController"));
        return;
    }
    car_->SetCarControl(this);
}

void ScriptedDriver::onFixedStep() {
    // A scripted run drives the car itself, even when a player rig took it at start-up.
    if (car_ && car_->CarControl() != this) car_->SetCarControl(this);
    // A feed takes precedence: while one is set, the script's playback does not advance.
    if (feed_) {
        feed_(*this);
        return;
    }
    if (!playback_) return;
    // New values are in place before this step's commands are carried out.
    const auto commands = playback_->advance(engine::Time::time());
    values = playback_->values();
    for (DriveCommand c : commands) carryOut(toDriverCommand(c));
}

void ScriptedDriver::carryOut(vehicle::DriverCommand command) {
    if (!car_) return;
    vehicle::announceDriverCommand(*car_, command);
    carryOutCommand(*car_, command);
}

}  // namespace app
