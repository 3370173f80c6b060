#pragma once
// An on-screen steering wheel: a finger turns it about its centre, up to
// MaxSteerWheelAngle each way for full lock; released, it returns at
// SteerWheelToDefaultSpeed. While the car moves forward its drift angle is
// added to the output, and a released wheel settles where the output is 0.
// Counter-clockwise steers left: the output is -CurrentSteerAngle / MaxSteerWheelAngle.

#include <string>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/input/on_screen_control.h"
#include "engine/ui/pointer_event.h"
#include "vehicle/car_controller.h"

namespace engine::input {
class TouchControl;
}

namespace input {

class SteerWheelControlUI : public engine::input::OnScreenControl,
                            public engine::PointerDownHandler,
                            public engine::PointerUpHandler {
    SANDBOX_COMPONENT(SteerWheelControlUI)
public:
    engine::Handle<vehicle::CarController> TargetCar;  // unset: the first player's car
    float MaxSteerWheelAngle = 180.0f;                 // degrees for full lock
    float SteerWheelToDefaultSpeed = 360.0f;           // degrees per second when released
    std::string m_ControlPath;

    std::string controlPathInternal() const override { return m_ControlPath; }
    void setControlPathInternal(const std::string& path) override;

    float HorizontalAxis() const { return _HorizontalAxis; }        // last sent, -1..1
    float CurrentSteerAngle() const { return _CurrentSteerAngle; }  // degrees, counter-clockwise positive
    const engine::input::TouchControl* SteerTouch() const;
    bool WheelIsPressed() const;
    // TargetCar, else the game controller's first player car, else nullptr.
    vehicle::CarController* getTargetCar() const;

    void onPointerDown(const engine::PointerEvent& e) override;
    void onPointerUp(const engine::PointerEvent& e) override;
    void onFrame() override;
    void reflect(engine::Fields& f) override;

private:
    glm::vec2 WheelScreenPosition() const;
    glm::vec2 PointerPosition(const engine::input::TouchControl& touch) const;

    float _HorizontalAxis = 0.0f;
    float _CurrentSteerAngle = 0.0f;
    int _SteerTouchId = 0;              // 0: none
    glm::vec2 _PrevTouchPos{0.0f};      // wheel centre minus pointer, last frame
};

}  // namespace input
