/*
 * Turns the angle that a finger sweeps about the wheel's centre into a steering axis value. A
 * press stores the touch id and the vector between centre and pointer. On each frame the signed
 * angle from that stored vector to the new one is added to the wheel angle; once the touch has
 * ended, the wheel moves towards its rest angle instead. The same frame step rotates the transform
 * and sends the axis to the bound control if it has changed.
 */
#include "input/steer_wheel_control_ui.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/input/mouse.h"
#include "engine/input/touchscreen.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"
#include "foundation/game_controller_base.h"
#include "input/initialize_player.h"

namespace input {

namespace {

engine::input::Touchscreen* touchscreen() {
    engine::input::InputSystem* system = engine::input::InputSystem::current();
    return system ? system->touchscreen() : nullptr;
}

// Degrees from `from` to `to` on the screen (y up), counter-clockwise positive.
float signedScreenAngle(const glm::vec2& from, const glm::vec2& to) {
    // Cross and dot carry the same length factor, so atan2 needs no normalised vectors: from (1,
    // 0) to (0, 1) gives cross 1, dot 0 and +90 degrees.
    const float cross = from.x * to.y - from.y * to.x;
    const float dot = glm::dot(from, to);
    if (cross == 0.0f && dot == 0.0f) return 0.0f;  // the pointer on the centre: no direction
    return glm::degrees(std::atan2(cross, dot));
}

}  // namespace

void SteerWheelControlUI::reflect(engine::Fields& f) {
    f("TargetCar", TargetCar);
    f("MaxSteerWheelAngle", MaxSteerWheelAngle);
    f("SteerWheelToDefaultSpeed", SteerWheelToDefaultSpeed);
    f("m_ControlPath", m_ControlPath);
}

void SteerWheelControlUI::setControlPathInternal(const std::string& path) {
    m_ControlPath = path;
    refreshControl();
}

vehicle::CarController* SteerWheelControlUI::getTargetCar() const {
    if (TargetCar) return TargetCar.get();
    IPlayerGameFlow* flow = InitializePlayer::GameFlow();
    return flow ? flow->FirstPlayerCar() : nullptr;
}

const engine::input::TouchControl* SteerWheelControlUI::SteerTouch() const {
    if (_SteerTouchId == 0) return nullptr;
    engine::input::Touchscreen* screen = touchscreen();
    return screen ? screen->findTouch(_SteerTouchId) : nullptr;
}

bool SteerWheelControlUI::WheelIsPressed() const {
    const engine::input::TouchControl* touch = SteerTouch();
    return touch && touch->isInProgress();
}

glm::vec2 SteerWheelControlUI::WheelScreenPosition() const {
    const engine::RectTransform* rect = object().getComponent<engine::RectTransform>();
    if (!rect) return glm::vec2(0.0f);
    return glm::vec2(rect->placement().toScreen * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

glm::vec2 SteerWheelControlUI::PointerPosition(const engine::input::TouchControl& touch) const {
    if (foundation::GameControllerBase::IsMobilePlatform()) return touch.position();
    engine::input::InputSystem* system = engine::input::InputSystem::current();
    engine::input::Mouse* mouse = system ? system->mouse() : nullptr;
    return mouse ? mouse->position() : touch.position();
}

void SteerWheelControlUI::onPointerDown(const engine::PointerEvent& e) {
    // Centre minus pointer, the same direction that onFrame uses, so the first frame adds only the
    // movement since the press and the wheel does not jump to the finger.
    _PrevTouchPos = WheelScreenPosition() - e.position;
    if (engine::input::Touchscreen* screen = touchscreen())
        for (const engine::input::TouchControl& t : screen->touches())
            if (t.touchId() != 0 && t.beganThisFrame()) {
                _SteerTouchId = t.touchId();
                break;
            }
}

void SteerWheelControlUI::onPointerUp(const engine::PointerEvent&) { _SteerTouchId = 0; }

void SteerWheelControlUI::onFrame() {
    vehicle::CarController* car = getTargetCar();
    // A velocity angle of 90 degrees counts as full axis, so 45 degrees gives 0.5.
    const float drift = car ? car->VelocityAngle() / 90.0f : 0.0f;
    const bool assist = car && car->VehicleDirection() >= 0 && car->CurrentSpeed() > 1.0f;

    const engine::input::TouchControl* touch = SteerTouch();
    if (touch && touch->isInProgress()) {
        const glm::vec2 v = WheelScreenPosition() - PointerPosition(*touch);
        // The clamp drops any sweep past the stop, so turning back takes effect at once instead of
        // first unwinding the excess.
        _CurrentSteerAngle = glm::clamp(_CurrentSteerAngle + signedScreenAngle(_PrevTouchPos, v), -MaxSteerWheelAngle, MaxSteerWheelAngle);
        _PrevTouchPos = v;
    } else {
        // With drift 0.25 and a 180 degree maximum the wheel rests at 45 degrees; its own share is
        // then -0.25, which cancels the drift.
        const float rest = assist ? drift * MaxSteerWheelAngle : 0.0f;
        _CurrentSteerAngle = engine::moveTowards(_CurrentSteerAngle, rest, engine::Time::deltaTime() * SteerWheelToDefaultSpeed);
        _SteerTouchId = 0;
    }
    transform().setLocalRotation(glm::angleAxis(glm::radians(_CurrentSteerAngle), glm::vec3(0.0f, 0.0f, 1.0f)));

    // A wheel with no travel has no angle to divide by: it stays centred.
    const float wheel = MaxSteerWheelAngle != 0.0f ? -_CurrentSteerAngle / MaxSteerWheelAngle : 0.0f;
    // Drift and wheel can add up to more than full lock, hence the second clamp.
    const float output = glm::clamp(assist ? drift + wheel : wheel, -1.0f, 1.0f);
    if (output != _HorizontalAxis) {
        _HorizontalAxis = output;
        sendValueToControl(_HorizontalAxis);
    }
}

}  // namespace input
