#pragma once
// The device's accelerometer, in units of gravity along the screen's axes
// (x right, y up, z out of the screen towards the viewer). It starts disabled
// (a sensor costs battery); while disabled it reads zero and ignores reports.

#include <glm/glm.hpp>

#include "engine/input/input_device.h"

namespace engine::input {

class Accelerometer : public InputDevice {
public:
    glm::vec3 acceleration() const { return control(acceleration_).read().asVector3(); }  // g
    bool enabled() const { return enabled_; }
    // Takes effect at once; disabling returns the reading to zero.
    void setEnabled(bool enabled);
    // Queues a reading in g, applied at the next input update while enabled.
    void queueAcceleration(const glm::vec3& g) { queueValue(acceleration_, InputValue::vector3(g)); }

protected:
    bool apply(const InputEvent& event) override;

private:
    friend class InputSystem;
    Accelerometer(InputSystem& system, int id, std::string displayName);

    int acceleration_;
    bool enabled_ = false;
};

}  // namespace engine::input
