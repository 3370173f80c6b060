#include "app/desktop_tilt.h"

#include <cmath>

#include <glm/glm.hpp>

#include "engine/input/accelerometer.h"
#include "engine/input/keyboard.h"
#include "engine/math/math.h"

namespace app {

void DesktopTilt::update(float dt) {
    const float side = (keyboard_->isKeyPressed("rightBracket") ? 1.0f : 0.0f) - (keyboard_->isKeyPressed("leftBracket") ? 1.0f : 0.0f);
    degrees_ = engine::moveTowards(degrees_, side * kMax, kRate * dt);
    // The tilt control reads acceleration X in g times 90 as degrees.
    sensor_->queueAcceleration(glm::vec3(degrees_ / 90.0f, -std::cos(glm::radians(degrees_)), 0.0f));
}

}  // namespace app
