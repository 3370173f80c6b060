#pragma once
// A widget that steps through the renderer's quality levels on each click,
// shows the level's name and remembers the choice across runs.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/text.h"

namespace game {

class QualitySwitch : public engine::Component, public engine::PointerClickHandler {
    SANDBOX_COMPONENT(QualitySwitch)
public:
    static constexpr const char* QualityKey = "Quality";

    engine::Handle<engine::Text> CurrentFpsText;

    // The stored level, or the renderer's present one when none is stored.
    static int QualityIndex();
    static void SetQualityIndex(int index);

    // What a click does: the next level, wrapping after the last, stored at once.
    void Next();

    void reflect(engine::Fields& f) override;
    void onStart() override;
    void onPointerClick(const engine::PointerEvent& e) override;

private:
    void UpdateText();
};

}  // namespace game
