#pragma once
// The pause menu's "Save replay" button: asks whoever keeps the session's replay
// (the window's recording) to save it, as F9 does.

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace app {

class SaveReplayButton : public engine::Component {
    SANDBOX_COMPONENT(SaveReplayButton)
public:
    // Raised on a click; a run that records nothing has no listener.
    static engine::Event<>& requested();

    void onCreate() override;
    void onDestroy() override;

private:
    engine::Subscription click_;
};

}  // namespace app
