/*
 * Turns the device's tilt into a steering axis and feeds it to an on-screen control. Creation
 * switches the sensor on; each frame then reads it, applies the dead zone, adds the car's drift
 * angle, smooths the result and sends it if it changed. Without an input system or a sensor the
 * frame does nothing.
 */
#include "input/accelerometer_control.h"

#include <glm/glm.hpp>

#include "engine/core/time.h"
#include "engine/input/accelerometer.h"
#include "engine/input/input_system.h"
#include "engine/platform/platform.h"
#include "input/initialize_player.h"

namespace input {

namespace {
engine::input::Accelerometer* accelerometer() {
    engine::input::InputSystem* system = engine::input::InputSystem::current();
    return system ? system->accelerometer() : nullptr;
}
}  // namespace

void AccelerometerControl::reflect(engine::Fields& f) {
    f("TargetCar", TargetCar);
    f("DeadZone", DeadZone);
    f("MaxAngle", MaxAngle);
    f("AccelerometerLerpSpeed", AccelerometerLerpSpeed);
    f("m_ControlPath", m_ControlPath);
}

void AccelerometerControl::setControlPathInternal(const std::string& path) {
    m_ControlPath = path;
    refreshControl();
}

vehicle::CarController* AccelerometerControl::getTargetCar() const {
    if (TargetCar) return TargetCar.get();
    IPlayerGameFlow* flow = InitializePlayer::GameFlow();
    return flow ? flow->FirstPlayerCar() : nullptr;
}

void AccelerometerControl::EnableAccelerometer(bool enabled) {
    if (engine::input::Accelerometer* sensor = accelerometer()) sensor->setEnabled(enabled);
}

void AccelerometerControl::onCreate() {
    EnableAccelerometer(true);
    focus_ = engine::platform::focusChanged().subscribe([](bool focused) {
        if (focused) EnableAccelerometer(true);
    });
}

void AccelerometerControl::onDestroy() {
    // Unsubscribed first, so a focus change can no longer switch the sensor back on after it is
    // turned off.
    focus_.reset();
    EnableAccelerometer(false);
}

void AccelerometerControl::onFrame() {
    engine::input::Accelerometer* sensor = accelerometer();
    if (!sensor) return;
    const float tilt = sensor->acceleration().x * 90.0f;
    float angle = 0.0f;
    if (tilt > DeadZone || tilt < -DeadZone) {
        // Measured from the edge of the dead zone, so steering grows from zero without a jump.
        // With the defaults, 0.3 g is 27 degrees, 22 past the zone, giving an angle of 44 and an
        // axis of about 0.49.
        const float past = tilt > 0.0f ? tilt - DeadZone : tilt + DeadZone;
        angle = glm::clamp(past / MaxAngle, -1.0f, 1.0f) * 90.0f;
    }
    vehicle::CarController* car = getTargetCar();
    if (car && !car->InHandBrake() && car->VehicleDirection() >= 0 && car->CurrentSpeed() > 1.0f) angle += car->VelocityAngle();
    angle = glm::clamp(angle, -90.0f, 90.0f);
    const float previous = _HorizontalAxis;
    // The blend factor is capped at 1 to prevent overshoot. At the default rate of 500, a frame of
    // 2 ms or longer reaches the target at once.
    _HorizontalAxis = glm::mix(_HorizontalAxis, angle / 90.0f, glm::clamp(engine::Time::deltaTime() * AccelerometerLerpSpeed, 0.0f, 1.0f));
    if (_HorizontalAxis != previous) sendValueToControl(_HorizontalAxis);
}

}  // namespace input
