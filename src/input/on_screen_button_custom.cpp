/*
 * Drives an input control from an on-screen button by sending 1 on press and 0 on release. A press
 * remembers the id of its finger, and onFrame checks that finger until it lifts or disappears.
 * Pointer up, the frame check and Disable all end in Release, which resets the whole state.
 */
#include "input/on_screen_button_custom.h"

#include "engine/input/input_system.h"
#include "engine/input/touchscreen.h"

namespace input {

namespace {
engine::input::Touchscreen* touchscreen() {
    engine::input::InputSystem* system = engine::input::InputSystem::current();
    return system ? system->touchscreen() : nullptr;
}
}  // namespace

void OnScreenButtonCustom::reflect(engine::Fields& f) { f("m_ControlPath", m_ControlPath); }

// The path has to be stored before refreshControl, since the base class reads it through
// controlPathInternal.
void OnScreenButtonCustom::setControlPathInternal(const std::string& path) {
    m_ControlPath = path;
    refreshControl();
}

// The finger is looked up by id on each call, so no pointer to a touch is kept between frames.
const engine::input::TouchControl* OnScreenButtonCustom::Touch() const {
    if (_TouchId == 0) return nullptr;
    engine::input::Touchscreen* screen = touchscreen();
    return screen ? screen->findTouch(_TouchId) : nullptr;
}

void OnScreenButtonCustom::onPointerDown(const engine::PointerEvent& e) {
    sendValueToControl(1.0f);
    _Pressed = true;
    // Clears the id of an earlier press first, so that the early returns below leave no stale
    // finger behind.
    _TouchId = 0;
    if (!e.isTouch()) return;
    engine::input::Touchscreen* screen = touchscreen();
    if (!screen) return;
    // Id 0 means no finger here, so touches with that id are not matched.
    for (const engine::input::TouchControl& t : screen->touches())
        if (t.touchId() != 0 && t.touchId() == e.pointerId) {
            _TouchId = t.touchId();
            break;
        }
}

void OnScreenButtonCustom::onPointerUp(const engine::PointerEvent&) { Release(); }

void OnScreenButtonCustom::onFrame() {
    if (!_Pressed) return;
    const engine::input::TouchControl* touch = Touch();
    // A press with no known finger also ends here, at the next onFrame.
    if (!touch || !touch->isPressed()) Release();
}

void OnScreenButtonCustom::Disable() {
    if (_Pressed) Release();
}

void OnScreenButtonCustom::Release() {
    sendValueToControl(0.0f);
    _TouchId = 0;
    _Pressed = false;
}

}  // namespace input
