#pragma once
// A widget that switches the frame-rate cap between 60 and 30 on each click and
// shows it. Every scene that has one starts at the platform's default cap.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/text.h"

namespace game {

class TargetFrameSwitch : public engine::Component, public engine::PointerClickHandler {
    SANDBOX_COMPONENT(TargetFrameSwitch)
public:
    engine::Handle<engine::Text> CurrentFpsText;

    // 30 on phones (battery and heat), 60 elsewhere.
    static int DefaultTargetFrameRate();
    // What a click does.
    void Switch();

    void reflect(engine::Fields& f) override;
    void onStart() override;
    void onPointerClick(const engine::PointerEvent& e) override;

private:
    void UpdateText();
};

}  // namespace game
