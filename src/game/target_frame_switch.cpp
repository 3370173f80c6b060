/*
 * Sets the platform's frame-rate cap and shows it. Start applies the default and each click flips
 * it; both then refresh the label, which reads the cap back from the platform.
 */
#include "game/target_frame_switch.h"

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/platform/window_settings.h"

namespace game {

int TargetFrameSwitch::DefaultTargetFrameRate() { return engine::platform::isMobilePlatform() ? 30 : 60; }

void TargetFrameSwitch::reflect(engine::Fields& f) { f("CurrentFpsText", CurrentFpsText); }

void TargetFrameSwitch::onStart() {
    engine::platform::setTargetFrameRate(DefaultTargetFrameRate());
    UpdateText();
}

void TargetFrameSwitch::onPointerClick(const engine::PointerEvent&) { Switch(); }

void TargetFrameSwitch::Switch() {
    // A cap other than 60 goes to 60, so an unexpected value returns to the pair.
    engine::platform::setTargetFrameRate(engine::platform::targetFrameRate() == 60 ? 30 : 60);
    UpdateText();
}

void TargetFrameSwitch::UpdateText() {
    if (CurrentFpsText) CurrentFpsText->text = engine::str("Max FPS: ", engine::platform::targetFrameRate());
}

}  // namespace game
