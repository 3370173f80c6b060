/*
 * Lists one player's keyboard slots as clickable rows and runs a small state machine around
 * listening_, which is -1 when idle and otherwise the row waiting for a key. A click calls Listen,
 * which notes the keys already held; onFrame then looks for a newly pressed one and passes its
 * name to OnKey, which asks input::Rebind to store it. The slots are read once at start, and slot,
 * row and label share one index. Row texts are derived again from the current bindings on every
 * frame.
 */
#include "game/key_bindings_panel.h"

#include <cctype>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/input/input_control.h"
#include "engine/input/input_system.h"
#include "engine/input/keyboard.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace game {

namespace {

// "LeftTurnSignal" -> "Left Turn Signal".
std::string spaced(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // The first letter gets no space before it, and a run of capitals is split letter by
        // letter. The cast is needed because isupper is undefined for negative char values.
        if (i > 0 && std::isupper(static_cast<unsigned char>(name[i]))) out += ' ';
        out += name[i];
    }
    return out;
}

// The numbers are positions in the keyboard's control list, which onFrame turns back into key
// names. Without an input system or keyboard the set is empty.
std::set<int> keysDown() {
    std::set<int> down;
    engine::input::InputSystem* system = engine::input::InputSystem::current();
    engine::input::Keyboard* keyboard = system ? system->keyboard() : nullptr;
    if (!keyboard) return down;
    const auto controls = keyboard->controls();
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i].isPressed()) down.insert(static_cast<int>(i));
    return down;
}

}  // namespace

void KeyBindingsPanel::reflect(engine::Fields& f) {
    f("Player", Player);
    f("Rows", Rows);
    f("Prompt", Prompt);
    f("RowHeight", RowHeight);
    f("FontSize", FontSize);
}

void KeyBindingsPanel::onStart() {
    // Any value other than 2 is treated as player 1. The other player's collection is loaded as
    // well because Rebind needs it to settle a key that both players want.
    if (Player == 2) {
        collection_ = std::make_unique<input::P2Input>();
        otherPlayer_ = std::make_unique<input::P1Input>();
    } else {
        collection_ = std::make_unique<input::P1Input>();
        otherPlayer_ = std::make_unique<input::P2Input>();
    }
    // Without an asset slots_ stays empty, so no rows are built and Listen refuses every index.
    if (collection_->asset()) slots_ = input::KeyboardSlots(*collection_->asset());
    BuildRows();
}

std::string KeyBindingsPanel::SlotName(const input::KeySlot& slot) const {
    std::string name = slot.action == "Acceleration" ? "Throttle" : spaced(slot.action);
    // The role tells the two directions of one action apart: an action "Steer" gives "Steer left"
    // for negative and "Steer right" for positive. Other roles add nothing.
    if (slot.role == "negative") name += " left";
    if (slot.role == "positive") name += " right";
    return name;
}

std::string KeyBindingsPanel::RowText(std::size_t index) const {
    if (index >= slots_.size() || !collection_ || !collection_->asset()) return "";
    const std::string key = input::CurrentKey(collection_->asset()->name(), slots_[index]);
    // A waiting row shows "..." even if it has a key, a row without a key shows "-", and otherwise
    // the key's display name follows.
    return SlotName(slots_[index]) + ": " + (static_cast<int>(index) == listening_ ? "..." : key.empty() ? "-" : input::KeyDisplayName(key));
}

void KeyBindingsPanel::BuildRows() {
    engine::SceneObject* parent = Rows ? Rows.get() : &object();
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        engine::SceneObject* row = scene().createObject("KeyRow" + std::to_string(i), parent);
        auto* rect = row->addComponent<engine::RectTransform>();
        rect->anchorMin = {0.0f, 1.0f};
        rect->anchorMax = {1.0f, 1.0f};
        rect->pivot = {0.5f, 1.0f};
        // Rows hang from the parent's top edge. With a RowHeight of 24, row 2 starts at -48 and is
        // 22 high, which leaves a gap of 2 before row 3.
        rect->setAnchoredPosition({0.0f, -static_cast<float>(i) * RowHeight});
        rect->sizeDelta = {0.0f, RowHeight - 2.0f};
        row->addComponent<engine::Image>()->color = engine::Color{0.16f, 0.2f, 0.27f, 0.9f};
        auto* button = row->addComponent<engine::Button>();
        // The index is captured by value, so each button keeps its own row number after the loop
        // has moved on.
        clicks_.push_back(button->onClick.subscribe([this, i] { Listen(static_cast<int>(i)); }));
        engine::SceneObject* label = scene().createObject("Label", row);
        auto* labelRect = label->addComponent<engine::RectTransform>();
        labelRect->anchorMin = {0.0f, 0.0f};
        labelRect->anchorMax = {1.0f, 1.0f};
        labelRect->sizeDelta = {-16.0f, 0.0f};
        auto* text = label->addComponent<engine::Text>();
        text->fontSize = FontSize;
        text->verticalAlign = engine::VerticalAlign::Middle;
        // The label covers most of the row, so it must let the pointer through to the button
        // beneath.
        text->pointerTarget = false;
        rowTexts_.emplace_back(text);
    }
    RefreshRows();
}

// This runs every frame, so a label is written only when its text differs.
void KeyBindingsPanel::RefreshRows() {
    for (std::size_t i = 0; i < rowTexts_.size(); ++i)
        if (engine::Text* t = rowTexts_[i].get())
            if (std::string text = RowText(i); text != t->text) t->text = std::move(text);
}

void KeyBindingsPanel::SetPrompt(const std::string& text) {
    if (engine::Text* t = Prompt.get()) t->text = text;
}

void KeyBindingsPanel::Listen(int index) {
    if (index < 0 || index >= static_cast<int>(slots_.size())) return;
    listening_ = index;
    // Keys held at the moment of the click are not taken as the answer; they must be released and
    // pressed again. Clicking another row while waiting just moves the wait there.
    keysDown_ = keysDown();
    SetPrompt("Player " + std::to_string(Player) + ": press a key for " + SlotName(slots_[static_cast<std::size_t>(index)]) +
              " (Esc keeps the old one)");
    RefreshRows();
}

void KeyBindingsPanel::OnKey(const std::string& key) {
    if (listening_ < 0 || !collection_ || !collection_->asset()) return;
    const input::KeySlot& slot = slots_[static_cast<std::size_t>(listening_)];
    // Escape is handled before Rebind, so it always cancels and can never be assigned from this
    // panel.
    if (key == "escape") {
        listening_ = -1;
        SetPrompt("");
        RefreshRows();
        return;
    }
    const input::RebindOutcome outcome = input::Rebind(*collection_->asset(), slot, key, otherPlayer_->asset());
    const std::string shown = input::KeyDisplayName(key);
    // Only Done and Unchanged end the wait. The refusals leave listening_ set, so the next key is
    // tried for the same row.
    switch (outcome.result) {
        case input::RebindResult::Done:
        case input::RebindResult::Unchanged:
            listening_ = -1;
            SetPrompt("");
            break;
        case input::RebindResult::WouldLeaveUnbound:
            // The prompt names the action that would lose its last key, for example "W is the only
            // key of the other player's Acceleration: press another for Throttle".
            SetPrompt(shown + " is the only key of " + (outcome.blockedDocument == collection_->asset()->name() ? "" : "the other player's ") +
                      spaced(outcome.blockedAction) + ": press another for " + SlotName(slot));
            break;
        case input::RebindResult::Reserved:
            SetPrompt(shown + " belongs to the game: press another for " + SlotName(slot));
            break;
        case input::RebindResult::UnknownKey:
            SetPrompt("That key cannot be used: press another for " + SlotName(slot));
            break;
    }
    RefreshRows();
}

void KeyBindingsPanel::onFrame() {
    RefreshRows();  // the other player's panel may have taken one of these keys
    if (listening_ < 0) return;
    engine::input::InputSystem* system = engine::input::InputSystem::current();
    engine::input::Keyboard* keyboard = system ? system->keyboard() : nullptr;
    if (!keyboard) return;
    const std::set<int> down = keysDown();
    for (int control : down)
        if (!keysDown_.count(control)) {
            // The snapshot is updated before the key is handled, so one press is reported once. If
            // {5} was held and {5, 9, 12} is down now, 9 is passed on and 12 counts as already
            // held.
            keysDown_ = down;
            OnKey(keyboard->control(control).info().name);
            return;
        }
    // Released keys drop out here, so pressing one again counts as new.
    keysDown_ = down;
}

void KeyBindingsPanel::onDisable() {
    // A closed panel waits for nothing.
    if (listening_ >= 0) {
        // This also clears a refusal message, since a refused key keeps the row waiting.
        listening_ = -1;
        SetPrompt("");
        RefreshRows();
    }
}

}  // namespace game
