/*
 * Keeps the stored quality index and the renderer's level in step: onStart applies the stored
 * index, and each click stores the next one, applies it and refreshes the label.
 */
#include "game/quality_switch.h"

#include "engine/core/log.h"
#include "engine/platform/preferences.h"
#include "engine/render/quality.h"
#include "foundation/extensions.h"

namespace game {

// Falling back to the renderer's present level means onStart changes nothing until a choice has
// been stored.
int QualitySwitch::QualityIndex() { return engine::preferences().getInt(QualityKey, engine::quality::level()); }
void QualitySwitch::SetQualityIndex(int index) { engine::preferences().setInt(QualityKey, index); }

void QualitySwitch::reflect(engine::Fields& f) { f("CurrentFpsText", CurrentFpsText); }

void QualitySwitch::onStart() {
    engine::quality::setLevel(QualityIndex());
    UpdateText();
}

void QualitySwitch::onPointerClick(const engine::PointerEvent&) { Next(); }

void QualitySwitch::Next() {
    // Both ends of the range are valid indices: with three levels it runs from 0 to 2, and
    // stepping on from 2 gives 0.
    const int index = foundation::MathExtentions::Repeat(QualityIndex() + 1, 0, engine::quality::count() - 1);
    SetQualityIndex(index);
    engine::quality::setLevel(index);
    UpdateText();
}

void QualitySwitch::UpdateText() {
    // The renderer's own level: a stored index from a build with more levels is limited by it.
    if (CurrentFpsText) CurrentFpsText->text = engine::str("Quality: ", engine::quality::names()[static_cast<std::size_t>(engine::quality::level())]);
}

}  // namespace game
