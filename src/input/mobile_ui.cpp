/*
 * Shows one on-screen control layout at a time and steps through them when the player presses a
 * button. Both the start and the button go through SelectControl, which activates the chosen
 * layout and releases whatever was held in the others.
 */
#include "input/mobile_ui.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "foundation/extensions.h"
#include "foundation/game_controller_base.h"
#include "input/on_screen_button_custom.h"
#include "input/on_screen_trigger_enter_exit.h"

namespace input {

void MobileUI::reflect(engine::Fields& f) {
    f("SelectNextControl", SelectNextControl);
    f("CurrentControlText", CurrentControlText);
    f("AllControls", AllControls);
    f("SelectedIndex", SelectedIndex);
}

// On other platforms the object switches itself off and returns before it subscribes or touches
// the layouts.
void MobileUI::onStart() {
    const bool mobile = foundation::GameControllerBase::IsMobilePlatform();
    object().setActive(mobile);
    if (!mobile) return;
    if (engine::Button* next = SelectNextControl.get()) nextClick_ = next->onClick.subscribe([this] { OnSelectNextControl(); });
    SelectControl(SelectedIndex);
}

// An index outside the list hides every layout and leaves the text as it was. Empty handles are
// skipped but still take up an index.
void MobileUI::SelectControl(int index) {
    for (std::size_t i = 0; i < AllControls.size(); ++i) {
        engine::SceneObject* layout = AllControls[i].get();
        if (!layout) continue;
        const bool shown = static_cast<int>(i) == index;
        layout->setActive(shown);
        if (shown) {
            if (engine::Text* text = CurrentControlText.get()) text->text = layout->name();
            continue;
        }
        // Sends 0 for each press still held in this layout, which is already inactive by now.
        // Widgets that are not pressed send nothing.
        for (OnScreenButtonCustom* b : layout->getComponentsInChildren<OnScreenButtonCustom>(true)) b->Disable();
        for (OnScreenTriggerEnterExit* t : layout->getComponentsInChildren<OnScreenTriggerEnterExit>(true)) t->Disable();
    }
}

void MobileUI::OnSelectNextControl() {
    // An empty list would give the wrap below an upper bound of -1.
    if (AllControls.empty()) {
        engine::log::error("[" + object().name() + "] MobileUI without layouts in AllControls");
        return;
    }
    // With three layouts the bounds are 0 and 2, so stepping on from 2 gives 3, which wraps to 0.
    SelectedIndex = foundation::MathExtentions::Repeat(SelectedIndex + 1, 0, static_cast<int>(AllControls.size()) - 1);
    SelectControl(SelectedIndex);
}

}  // namespace input
