#include "effects/fading_marks.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/render/trail_renderer.h"

namespace effects {

void FadingMarks::FadeOutAndRemove() {
    // A mark that was fading has less than its time left: the longest time covers them all.
    float longest = 0.0f;
    for (engine::TrailRenderer* mark : object().getComponentsInChildren<engine::TrailRenderer>(true)) {
        mark->emitting = false;
        if (mark->object().activeInHierarchy()) longest = std::max(longest, mark->time);
    }
    startRoutine(RemoveAfter(longest));
}

engine::Routine FadingMarks::RemoveAfter(float seconds) {
    if (seconds > 0.0f) co_await engine::waitSeconds(seconds);
    scene().destroy(object());
}

}  // namespace effects
