#pragma once
// A press button for phones: 1 on its control while pressed. A finger that
// slides off keeps it pressed until the finger lifts; a press without a known
// finger (a mouse click) lasts one frame, since nothing would report its end.

#include <string>

#include "engine/core/reflection.h"
#include "engine/input/on_screen_control.h"
#include "engine/ui/pointer_event.h"

namespace engine::input {
class TouchControl;
}

namespace input {

class OnScreenButtonCustom : public engine::input::OnScreenControl,
                             public engine::PointerDownHandler,
                             public engine::PointerUpHandler {
    SANDBOX_COMPONENT(OnScreenButtonCustom)
public:
    std::string m_ControlPath;

    std::string controlPathInternal() const override { return m_ControlPath; }
    void setControlPathInternal(const std::string& path) override;

    bool Pressed() const { return _Pressed; }
    // The finger that pressed the button; nullptr for a mouse press or once it is gone.
    const engine::input::TouchControl* Touch() const;

    void onPointerDown(const engine::PointerEvent& e) override;
    void onPointerUp(const engine::PointerEvent& e) override;
    void onFrame() override;
    // Releases a held press (a layout being hidden).
    void Disable();

    void reflect(engine::Fields& f) override;

private:
    void Release();

    bool _Pressed = false;
    int _TouchId = 0;  // 0: no finger known
};

}  // namespace input
