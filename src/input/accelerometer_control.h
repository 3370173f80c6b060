#pragma once
// Tilt steering: the device's sideways tilt (acceleration X in g, times 90, as
// degrees) past DeadZone steers, MaxAngle past it for full lock. While the car
// moves forward without the hand brake its drift angle is added. The control
// keeps the accelerometer on while it exists (again after the game regains focus).

#include <string>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/input/on_screen_control.h"
#include "vehicle/car_controller.h"

namespace input {

class AccelerometerControl : public engine::input::OnScreenControl {
    SANDBOX_COMPONENT(AccelerometerControl)
public:
    engine::Handle<vehicle::CarController> TargetCar;  // unset: the first player's car
    float DeadZone = 5.0f;                              // degrees of tilt ignored
    float MaxAngle = 45.0f;                             // degrees past the dead zone for full lock
    float AccelerometerLerpSpeed = 500.0f;              // smoothing rate per second
    std::string m_ControlPath;

    std::string controlPathInternal() const override { return m_ControlPath; }
    void setControlPathInternal(const std::string& path) override;

    float HorizontalAxis() const { return _HorizontalAxis; }  // last sent, -1..1
    // TargetCar, else the game controller's first player car, else nullptr.
    vehicle::CarController* getTargetCar() const;

    void onCreate() override;
    void onFrame() override;
    void onDestroy() override;
    void reflect(engine::Fields& f) override;

private:
    static void EnableAccelerometer(bool enabled);

    float _HorizontalAxis = 0.0f;
    engine::Subscription focus_;
};

}  // namespace input
