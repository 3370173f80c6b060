/*
 * Derives the object's whole pose from one stored angle, which onStart sets and onFrame advances,
 * so rounding errors cannot build up in the position.
 */
#include "game/orbiting_view.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/math/math.h"

namespace game {

void OrbitingView::reflect(engine::Fields& f) {
    f("Center", Center);
    f("Radius", Radius);
    f("Height", Height);
    f("LookHeight", LookHeight);
    f("DegreesPerSecond", DegreesPerSecond);
    f("StartAngle", StartAngle);
}

void OrbitingView::onStart() { Place(StartAngle); }

// The remainder keeps the angle small, so float precision does not fade over a long run: 359 plus
// 2 becomes 1. A negative speed gives angles between -360 and 0, which sine and cosine take just
// as well.
void OrbitingView::onFrame() { Place(std::fmod(_Angle + DegreesPerSecond * engine::Time::unscaledDeltaTime(), 360.0f)); }

void OrbitingView::Place(float angle) {
    _Angle = angle;
    const float radians = glm::radians(angle);
    const glm::vec3 position = Center + glm::vec3(std::sin(radians) * Radius, Height, std::cos(radians) * Radius);
    const glm::vec3 target = Center + glm::vec3(0.0f, LookHeight, 0.0f);
    transform().setPositionAndRotation(position, engine::lookRotation(target - position, glm::vec3(0.0f, 1.0f, 0.0f)));
}

}  // namespace game
