#pragma once
// The players' own keys: the keyboard bindings of an action document with the
// player's changes on top. The changes are stored in the preferences, one entry
// per changed key ("Key.P1Input.Steer.a" = the scancode of the key in its place,
// 0 for none), and applied to every collection built from that document, those
// alive now included. The document itself is never changed, so the defaults
// follow it wherever it comes from.

#include <string>
#include <string_view>
#include <vector>

#include "engine/input/action_collection.h"

namespace input {

// One keyboard key of one action: a plain binding, or a part of a composite.
struct KeySlot {
    std::string action;      // "Steer"
    std::size_t binding = 0; // index among the action's bindings
    int part = -1;           // index among the composite's parts; -1 for a plain binding
    std::string role;        // "" for a plain binding, else the part's name ("negative", "positive")
    std::string defaultKey;  // the document's key name ("a")
};

// Every keyboard key of the collection's actions, in document order.
std::vector<KeySlot> KeyboardSlots(const engine::input::ActionCollection& collection);
// The preference entry of a slot of the document `document` (the collection's name).
std::string KeyPreferenceName(std::string_view document, const KeySlot& slot);
// The key a slot has now: the stored change, else the default; "" when the player took it away.
std::string CurrentKey(std::string_view document, const KeySlot& slot);

// Applies the stored changes to a collection (its name tells the document) and keeps
// it in mind, so that later changes reach it at once while it is alive.
void ApplyKeyOverrides(engine::input::ActionCollection& collection);

enum class RebindResult {
    Done,               // stored and applied
    Unchanged,          // the slot already has that key
    WouldLeaveUnbound,  // the key is the only one of another action (or side of one): choose another
    Reserved,           // the game keeps the key for itself (pause, help, ...): choose another
    UnknownKey,         // no keyboard key of that name
};
struct RebindOutcome {
    RebindResult result = RebindResult::Done;
    std::string blockedAction;    // WouldLeaveUnbound: the action that would have no key left
    std::string blockedDocument;  // and whose it is (the collection's name)
};

// Gives `slot` of the collection's document the key `key`. A key that another slot
// holds, of this player or of `otherPlayer` (both share the keyboard in split
// screen), moves here, unless that leaves the other slot's action (for a composite:
// that side of it) with no key at all: then nothing changes, and the caller asks
// for another key.
RebindOutcome Rebind(const engine::input::ActionCollection& collection, const KeySlot& slot, std::string_view key,
                     const engine::input::ActionCollection* otherPlayer = nullptr);

// Keys that the driving scenes and the menu keep for themselves.
bool IsReservedKey(std::string_view key);

// A key name as the player reads it ("leftShift" -> "Left Shift", "a" -> "A").
std::string KeyDisplayName(std::string_view key);

}  // namespace input
