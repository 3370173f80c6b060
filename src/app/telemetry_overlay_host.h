#pragma once
// Gives every driving scene of a window session its telemetry overlay (F4), watching
// the first player's car.

#include "engine/core/handle.h"
#include "engine/core/runtime.h"
#include "ui/telemetry_overlay.h"

namespace app {

class TelemetryOverlayHost {
public:
    // Once per pass of the window loop, before the frame.
    void update(engine::Runtime& runtime);
    void toggle();
    ui::TelemetryOverlay* overlay() const { return overlay_.get(); }

private:
    std::uint64_t sceneLoads_ = 0;
    engine::Handle<ui::TelemetryOverlay> overlay_;
};

}  // namespace app
