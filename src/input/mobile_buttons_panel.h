#pragma once
// A panel of extra phone buttons that slides between CloseY and OpenY (its
// vertical anchored position) at OpenCloseSpeed; exactly one of OpenButton and
// CloseButton is shown. It starts closed.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"

namespace input {

class MobileButtonsPanel : public engine::Component {
    SANDBOX_COMPONENT(MobileButtonsPanel)
public:
    float CloseY = 0.0f;
    float OpenY = 0.0f;
    float OpenCloseSpeed = 1000.0f;  // anchored units per second
    engine::Handle<engine::Button> OpenButton;
    engine::Handle<engine::Button> CloseButton;

    engine::RectTransform* RectTR() const { return _RectTR.get(); }
    float TargetY() const { return _TargetY; }

    void onStart() override;
    void onFrame() override;
    void reflect(engine::Fields& f) override;

private:
    void Open();
    void Close();
    static void Show(const engine::Handle<engine::Button>& button, bool shown);

    engine::Handle<engine::RectTransform> _RectTR;
    float _TargetY = 0.0f;
    engine::Subscription openClick_, closeClick_;
};

}  // namespace input
