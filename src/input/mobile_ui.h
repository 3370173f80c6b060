#pragma once
// Switches between the phone's control layouts (buttons, wheel, tilt): one
// layout object active at a time, its name shown in CurrentControlText. The
// layouts being hidden let go of their buttons first, so the car never keeps a
// throttle from a widget no one can see. Off on platforms other than mobile.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace input {

class MobileUI : public engine::Component {
    SANDBOX_COMPONENT(MobileUI)
public:
    engine::Handle<engine::Button> SelectNextControl;
    engine::Handle<engine::Text> CurrentControlText;
    std::vector<engine::Handle<engine::SceneObject>> AllControls;  // at least one
    int SelectedIndex = 0;

    void SelectControl(int index);
    void OnSelectNextControl();

    void onStart() override;
    void reflect(engine::Fields& f) override;

private:
    engine::Subscription nextClick_;
};

}  // namespace input
