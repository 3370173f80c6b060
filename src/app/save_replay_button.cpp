/*
 * Turns a click on the Button of the same object into the shared requested() event, or into a log
 * line when nobody listens.
 */
#include "app/save_replay_button.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"

namespace app {

// One event serves all instances, so a listener can subscribe before any button exists.
engine::Event<>& SaveReplayButton::requested() {
    static engine::Event<> event;
    return event;
}

void SaveReplayButton::onCreate() {
    auto* button = object().getComponent<engine::Button>();
    if (!button) {
        engine::log::error(engine::str("[", object().name(), "] SaveReplayButton without Button"));
        return;
    }
    click_ = button->onClick.subscribe([] {
        if (requested().hasListeners()) requested().invoke();
        else engine::log::info("[Replay] this run keeps no replay to save");
    });
}

void SaveReplayButton::onDestroy() { click_.reset(); }

}  // namespace app
