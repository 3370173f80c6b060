#pragma once
// One player's keys in the options: a row per keyboard key of each action. A
// click on a row waits for the next key pressed; that key takes the row's place
// (stored and applied at once), or the prompt says why not and waits for another.
// Escape gives up and keeps the key the row had.

#include <memory>
#include <set>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/ui/text.h"
#include "input/key_bindings.h"
#include "input/player_input_actions.h"

namespace game {

class KeyBindingsPanel : public engine::Component {
    SANDBOX_COMPONENT(KeyBindingsPanel)
public:
    int Player = 1;                              // 1 or 2
    engine::Handle<engine::SceneObject> Rows;    // the rows are made inside it, from the top
    engine::Handle<engine::Text> Prompt;         // what the panel waits for, or why a key was refused
    float RowHeight = 24.0f;
    float FontSize = 16.0f;

    // The row waiting for a key; -1 when none.
    int Listening() const { return listening_; }
    const std::vector<input::KeySlot>& Slots() const { return slots_; }
    // The text of row `index` ("Throttle: W").
    std::string RowText(std::size_t index) const;
    // Starts waiting for a key for row `index` (a click on it).
    void Listen(int index);
    // A key pressed while waiting (the panel's own polling calls it).
    void OnKey(const std::string& key);

    void reflect(engine::Fields& f) override;
    void onStart() override;
    void onFrame() override;
    void onDisable() override;

private:
    void BuildRows();
    void RefreshRows();
    void SetPrompt(const std::string& text);
    std::string SlotName(const input::KeySlot& slot) const;

    std::unique_ptr<input::PlayerInputCollection> collection_;  // the document's keys, never enabled
    std::unique_ptr<input::PlayerInputCollection> otherPlayer_;  // the keys this player's may take from
    std::vector<input::KeySlot> slots_;
    std::vector<engine::Handle<engine::Text>> rowTexts_;
    std::vector<engine::Subscription> clicks_;
    std::set<int> keysDown_;  // keyboard controls held at the last look, so a held key is no new press
    int listening_ = -1;
};

}  // namespace game
