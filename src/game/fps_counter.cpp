#include "game/fps_counter.h"

#include <cmath>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace game {

void FPSCounter::reflect(engine::Fields& f) { f("UpdateTime", UpdateTime); }

void FPSCounter::onStart() { Text = engine::Handle<engine::Text>(object().getComponent<engine::Text>()); }

void FPSCounter::onAfterFrame() {
    // Real time: frames per second of the display, whatever the game's time scale
    // (a paused game would otherwise never finish an interval).
    if (Timer < UpdateTime || Timer <= 0.0f) {
        Timer += engine::Time::unscaledDeltaTime();
        FpsCount += 1;
        return;
    }
    // Halfway values go to the even neighbour, as the default rounding mode does.
    if (Text) Text->text = std::to_string(static_cast<long>(std::nearbyint(static_cast<double>(FpsCount) / Timer)));
    FpsCount = 0;
    Timer = 0.0f;
}

}  // namespace game
