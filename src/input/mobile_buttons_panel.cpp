/*
 * Slides a panel up and down by moving its anchored position towards a target height. The click
 * handlers only set the target and swap the two buttons, and onFrame does the moving, so a click
 * during a slide simply turns the panel round from where it is.
 */
#include "input/mobile_buttons_panel.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/math/math.h"

namespace input {

void MobileButtonsPanel::reflect(engine::Fields& f) {
    f("CloseY", CloseY);
    f("OpenY", OpenY);
    f("OpenCloseSpeed", OpenCloseSpeed);
    f("OpenButton", OpenButton);
    f("CloseButton", CloseButton);
}

void MobileButtonsPanel::Show(const engine::Handle<engine::Button>& button, bool shown) {
    if (engine::Button* b = button.get()) b->object().setActive(shown);
}

// Places the panel at CloseY at once instead of sliding there, and keeps its x position. The
// subscriptions are held in members so the click handlers stay connected.
void MobileButtonsPanel::onStart() {
    Show(OpenButton, true);
    Show(CloseButton, false);
    _RectTR = engine::Handle<engine::RectTransform>(object().getComponent<engine::RectTransform>());
    if (engine::RectTransform* rect = _RectTR.get()) rect->setAnchoredPosition({rect->anchoredPosition().x, CloseY});
    _TargetY = CloseY;
    if (engine::Button* open = OpenButton.get()) openClick_ = open->onClick.subscribe([this] { Open(); });
    if (engine::Button* close = CloseButton.get()) closeClick_ = close->onClick.subscribe([this] { Close(); });
}

void MobileButtonsPanel::Open() {
    _TargetY = OpenY;
    Show(OpenButton, false);
    Show(CloseButton, true);
}

void MobileButtonsPanel::Close() {
    _TargetY = CloseY;
    Show(OpenButton, true);
    Show(CloseButton, false);
}

void MobileButtonsPanel::onFrame() {
    engine::RectTransform* rect = _RectTR.get();
    // The exact comparison relies on moveTowards returning the target itself once it is within one
    // step.
    if (!rect || rect->anchoredPosition().y == _TargetY) return;
    // Scaling by frame time keeps the speed independent of frame rate: at 1000 units per second, a
    // frame of 0.02 s moves 20 units.
    const float y = engine::moveTowards(rect->anchoredPosition().y, _TargetY, OpenCloseSpeed * engine::Time::deltaTime());
    rect->setAnchoredPosition({rect->anchoredPosition().x, y});
}

}  // namespace input
