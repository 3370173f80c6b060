#pragma once
// A desktop playing as a phone has no accelerometer to tilt: the bracket keys
// stand in for it. Holding [ or ] tilts the make-believe phone left or right
// (90 degrees a second, up to 60); let go, it comes back level as fast.

namespace engine::input {
class Accelerometer;
class Keyboard;
}  // namespace engine::input

namespace app {

class DesktopTilt {
public:
    DesktopTilt(engine::input::Keyboard& keyboard, engine::input::Accelerometer& sensor) : keyboard_(&keyboard), sensor_(&sensor) {}

    // Moves the tilt on by `dt` real seconds and queues the reading it gives.
    void update(float dt);
    float degrees() const { return degrees_; }  // positive: right side down

    static constexpr float kRate = 90.0f;  // degrees per second
    static constexpr float kMax = 60.0f;

private:
    engine::input::Keyboard* keyboard_;
    engine::input::Accelerometer* sensor_;
    float degrees_ = 0.0f;
};

}  // namespace app
