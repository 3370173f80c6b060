#pragma once
// A slide-over button for phones: 1 on its control while a pointer is over it,
// so a finger sliding across presses and releases it without lifting.

#include <string>

#include "engine/core/reflection.h"
#include "engine/input/on_screen_control.h"
#include "engine/ui/pointer_event.h"

namespace input {

class OnScreenTriggerEnterExit : public engine::input::OnScreenControl,
                                 public engine::PointerEnterHandler,
                                 public engine::PointerExitHandler {
    SANDBOX_COMPONENT(OnScreenTriggerEnterExit)
public:
    std::string m_ControlPath;

    std::string controlPathInternal() const override { return m_ControlPath; }
    void setControlPathInternal(const std::string& path) override;

    float value() const { return _value; }  // last sent

    void onPointerEnter(const engine::PointerEvent& e) override;
    void onPointerExit(const engine::PointerEvent& e) override;
    // Releases it when a pointer is over it (a layout being hidden).
    void Disable();

    void reflect(engine::Fields& f) override;

private:
    float _value = 0.0f;
};

}  // namespace input
