/*
 * Sends 1 to a control when a pointer enters and 0 when it leaves, remembering the last value so
 * that Disable can tell whether there is anything to release.
 */
#include "input/on_screen_trigger_enter_exit.h"

namespace input {

void OnScreenTriggerEnterExit::reflect(engine::Fields& f) { f("m_ControlPath", m_ControlPath); }

void OnScreenTriggerEnterExit::setControlPathInternal(const std::string& path) {
    m_ControlPath = path;
    refreshControl();
}

void OnScreenTriggerEnterExit::onPointerEnter(const engine::PointerEvent&) {
    _value = 1.0f;
    sendValueToControl(_value);
}

void OnScreenTriggerEnterExit::onPointerExit(const engine::PointerEvent&) {
    _value = 0.0f;
    sendValueToControl(_value);
}

void OnScreenTriggerEnterExit::Disable() {
    // Comparing exactly is fine, as the value is only ever set to 0 or 1.
    if (_value != 1.0f) return;
    _value = 0.0f;
    sendValueToControl(_value);
}

}  // namespace input
