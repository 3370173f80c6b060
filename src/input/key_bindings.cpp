/*
 * Lets players change their keyboard keys without touching the action documents. KeyboardSlots
 * turns a collection into a list of slots, and the preferences hold one number for each slot that
 * differs from its default. CurrentKey reads that number back, and applyTo turns it into binding
 * overrides on a collection. Rebind checks a change against both players' slots, stores it, then
 * reapplies the preferences to the live collections that ApplyKeyOverrides has recorded. The
 * preferences are the only source of truth: overrides are always worked out from them again.
 */
#include "input/key_bindings.h"

#include <algorithm>
#include <cctype>

#include "engine/core/handle.h"
#include "engine/input/control_path.h"
#include "engine/input/device_layout.h"
#include "engine/input/input_action.h"
#include "engine/input/sdl_key_names.h"
#include "engine/platform/preferences.h"

namespace input {

namespace {

using engine::input::ActionCollection;
using engine::input::ControlPath;

// A path without a layout counts as not being a keyboard path, so the null check has to come
// first.
bool isKeyboard(const ControlPath& path) { return path.layout && path.layout->name() == "Keyboard"; }
std::string keyOf(const ControlPath& path) { return path.info().name; }

// The text ends up in KeySlot::role, which Rebind compares to tell the sides of a composite apart.
// A part outside the switch gets the empty role, the same as a plain binding.
std::string partName(engine::input::CompositePart part) {
    using engine::input::CompositePart;
    switch (part) {
        case CompositePart::Negative: return "negative";
        case CompositePart::Positive: return "positive";
        case CompositePart::Up: return "up";
        case CompositePart::Down: return "down";
        case CompositePart::Left: return "left";
        case CompositePart::Right: return "right";
    }
    return "";
}

// Collections that later changes must reach. Handles are kept instead of plain pointers so that a
// destroyed collection can be recognised as missing and dropped.
std::vector<engine::Handle<ActionCollection>>& tracked() {
    static std::vector<engine::Handle<ActionCollection>> collections;
    return collections;
}

// Brings every keyboard slot in line with the preferences. It can be run again on the same
// collection, because each slot is either overridden anew or has its override removed.
void applyTo(ActionCollection& collection) {
    for (const KeySlot& slot : KeyboardSlots(collection)) {
        engine::input::InputAction* action = collection.findAction(slot.action);
        if (!action) continue;
        const std::string key = CurrentKey(collection.name(), slot);
        // A slot back on its default needs its override removed, since an earlier run may have
        // left one on this live collection.
        if (key == slot.defaultKey) {
            action->removeBindingOverride(slot.binding, slot.part);
            continue;
        }
        // An empty key passes nullopt as the path, which leaves the slot with no key instead of
        // falling back to the document's.
        action->applyBindingOverride(slot.binding, slot.part,
                                     key.empty() ? std::nullopt : engine::input::parseControlPath("<Keyboard>/" + key));
    }
}

// Writes one slot's key as a scancode. Putting j in place of a for the first player's Steer sets
// Key.P1Input.Steer.a to the scancode of j.
void store(std::string_view document, const KeySlot& slot, const std::string& key) {
    engine::Preferences& prefs = engine::preferences();
    const std::string name = KeyPreferenceName(document, slot);
    // The default is stored as the absence of an entry, so the slot goes on following the document
    // if its default changes.
    if (key == slot.defaultKey) {
        if (prefs.hasKey(name)) prefs.deleteKey(name);
        return;
    }
    // Zero can stand for no key because Rebind turns away names whose scancode is 0.
    prefs.setInt(name, key.empty() ? 0 : engine::input::scancodeOfKeyName(key));
}

}  // namespace

// A composite has no key itself, so its parts are listed instead. Steer in P1Input gives four
// slots: a and d as parts 0 and 1 of binding 0, then leftArrow and rightArrow as parts 0 and 1 of
// binding 1. Its gamepad binding is passed over.
std::vector<KeySlot> KeyboardSlots(const ActionCollection& collection) {
    std::vector<KeySlot> slots;
    for (const engine::input::InputAction* action : collection.actions()) {
        const auto bindings = action->bindings();
        // The index counts all bindings, including those passed over, because the override calls
        // in applyTo expect the position in the action's full list.
        for (std::size_t b = 0; b < bindings.size(); ++b) {
            const engine::input::InputBinding& binding = bindings[b];
            if (!binding.isComposite()) {
                if (isKeyboard(binding.path)) slots.push_back({action->name(), b, -1, "", keyOf(binding.path)});
                continue;
            }
            for (std::size_t p = 0; p < binding.parts.size(); ++p)
                if (isKeyboard(binding.parts[p].path))
                    slots.push_back({action->name(), b, static_cast<int>(p), partName(binding.parts[p].part), keyOf(binding.parts[p].path)});
        }
    }
    return slots;
}

// The default key, not the binding index, identifies the slot, so reordering bindings in a
// document keeps saved changes attached. Two slots of one action with the same default key would
// share an entry.
std::string KeyPreferenceName(std::string_view document, const KeySlot& slot) {
    return "Key." + std::string(document) + "." + slot.action + "." + slot.defaultKey;
}

// No entry means the default, 0 means no key, and another number is turned back into a key name.
std::string CurrentKey(std::string_view document, const KeySlot& slot) {
    const engine::Preferences& prefs = engine::preferences();
    const std::string name = KeyPreferenceName(document, slot);
    if (!prefs.hasKey(name)) return slot.defaultKey;
    const int code = prefs.getInt(name);
    if (code == 0) return "";
    const std::string_view key = engine::input::keyNameOfScancode(code);
    return key.empty() ? slot.defaultKey : std::string(key);  // a code no key has: as if never changed
}

// Calling this twice for the same collection is harmless: the overrides are worked out again and
// the collection is recorded once.
void ApplyKeyOverrides(ActionCollection& collection) {
    applyTo(collection);
    auto& all = tracked();
    // Dead handles are cleared here and in Rebind, so the list does not grow as collections come
    // and go.
    std::erase_if(all, [](const auto& h) { return h.missing(); });
    if (std::none_of(all.begin(), all.end(), [&](const auto& h) { return h.get() == &collection; }))
        all.emplace_back(&collection);
}

// The comparison is exact, including upper and lower case, so callers should pass the spelling the
// layout uses, as Rebind does.
bool IsReservedKey(std::string_view key) {
    static const char* const reserved[] = {"escape", "f1", "f2", "f3", "n", "equals", "minus"};
    return std::any_of(std::begin(reserved), std::end(reserved), [&](const char* r) { return key == r; });
}

// Works in three stages: check the key, find the slots that would lose it, then store and apply.
// Nothing is written before the last possible refusal, so a refused change leaves preferences and
// collections as they were.
RebindOutcome Rebind(const ActionCollection& collection, const KeySlot& slot, std::string_view keyName,
                     const ActionCollection* otherPlayer) {
    const int code = engine::input::scancodeOfKeyName(keyName);
    if (code == 0) return {RebindResult::UnknownKey, "", ""};
    // Going from name to scancode and back yields one spelling, which the reserved check and the
    // comparisons with CurrentKey depend on.
    const std::string key(engine::input::keyNameOfScancode(code));  // the layout's own spelling
    if (IsReservedKey(key)) return {RebindResult::Reserved, "", ""};
    const std::string document = collection.name();
    if (CurrentKey(document, slot) == key) return {RebindResult::Unchanged, "", ""};

    // Both players share the keyboard: a key either of them holds is taken from it.
    struct Player {
        std::string document;
        std::vector<KeySlot> slots;
        // These point into slots above, so that vector must not change once losers has been
        // filled.
        std::vector<const KeySlot*> losers;
    };
    std::vector<Player> players;
    players.push_back({document, KeyboardSlots(collection), {}});
    // The player being changed is always entry 0, which the p == 0 tests below rely on. A second
    // collection of the same document is left out, as it shares the same preference entries.
    if (otherPlayer && otherPlayer->name() != document) players.push_back({otherPlayer->name(), KeyboardSlots(*otherPlayer), {}});
    auto same = [](const KeySlot& a, const KeySlot& b) { return a.action == b.action && a.binding == b.binding && a.part == b.part; };
    // Collects every slot that now holds the key, apart from the one being changed. Giving Boost
    // the key w makes the first player's w slot of Acceleration a loser.
    for (std::size_t p = 0; p < players.size(); ++p)
        for (const KeySlot& other : players[p].slots)
            if (!(p == 0 && same(other, slot)) && CurrentKey(players[p].document, other) == key) players[p].losers.push_back(&other);
    for (std::size_t p = 0; p < players.size(); ++p) {
        const Player& player = players[p];
        // Moving upArrow onto the w slot of Acceleration is allowed: the upArrow slot loses its
        // key, but the changed slot now answers to it.
        for (const KeySlot* loser : player.losers) {
            // Another key still does the loser's job: a slot of the same action and side,
            // not losing this key too (the slot being rebound keeps doing it with the new key).
            const bool covered = std::any_of(player.slots.begin(), player.slots.end(), [&](const KeySlot& s) {
                // The role must match too, as a key that steers right cannot stand in for one that
                // steers left.
                if (s.action != loser->action || s.role != loser->role) return false;
                if (p == 0 && same(s, slot)) return true;
                const bool losing = std::any_of(player.losers.begin(), player.losers.end(), [&](const KeySlot* l) { return same(*l, s); });
                return !losing && !CurrentKey(player.document, s).empty();
            });
            if (!covered) return {RebindResult::WouldLeaveUnbound, loser->action, player.document};
        }
    }
    store(document, slot, key);
    // Losers get an explicit 0 instead of having their entry deleted, since deletion would bring
    // back the default key, often the very one just taken.
    for (const Player& player : players)
        for (const KeySlot* loser : player.losers) store(player.document, *loser, "");

    // The collections passed in are const, so the change reaches them through the recorded
    // handles. Every live collection of either document is refreshed, not just the ones given
    // here.
    auto& all = tracked();
    std::erase_if(all, [](const auto& h) { return h.missing(); });
    for (const auto& h : all)
        if (std::any_of(players.begin(), players.end(), [&](const Player& p) { return p.document == h->name(); })) applyTo(*h);
    return {RebindResult::Done, "", ""};
}

// Splits the name before each capital and raises the first letter, then tidies two families:
// numpad8 becomes Numpad 8 and digit1 becomes 1.
std::string KeyDisplayName(std::string_view key) {
    std::string out;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        // The cast matters because isupper and toupper are undefined for negative char values.
        if (i > 0 && std::isupper(static_cast<unsigned char>(c))) out += ' ';
        out += static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(c)) : c);
    }
    // Only names such as Numpad8 need the space added; numpadPlus already got one from its
    // capital. The size test keeps out[6] within the text.
    if (out.rfind("Numpad", 0) == 0 && out.size() > 6 && out[6] != ' ') out.insert(6, " ");
    if (out.rfind("Digit", 0) == 0) out = out.substr(5);
    return out;
}

}  // namespace input
