/*
 * Keeps actions in the order they were added, finds them by lower-cased name and switches them on
 * or off together. Enabling makes the collection resolve first and then tells each action;
 * disabling only tells the actions. Repeating either call in the same state does nothing.
 */
#include "engine/input/action_map.h"

#include "engine/input/action_collection.h"
#include "engine/input/device_layout.h"

namespace engine::input {

std::vector<InputAction*> ActionMap::actions() const {
    std::vector<InputAction*> out;
    out.reserve(actions_.size());
    for (const auto& a : actions_) out.push_back(a.get());
    return out;
}

InputAction* ActionMap::findAction(std::string_view name) const {
    const std::string key = lowerCase(name);
    for (const auto& a : actions_)
        if (lowerCase(a->name()) == key) return a.get();
    return nullptr;
}

void ActionMap::enable() {
    if (enabled_) return;
    collection_->resolve();  // button actions look at what is held right now
    // Set before the hooks run, so an action that asks its map already sees it enabled.
    enabled_ = true;
    for (const auto& a : actions_) a->onEnabled();
}

void ActionMap::disable() {
    if (!enabled_) return;
    enabled_ = false;
    for (const auto& a : actions_) a->onDisabled();
}

InputAction& ActionMap::addAction(std::string name, ActionType type, ExpectedControl expected) {
    actions_.push_back(std::make_unique<InputAction>(*this, std::move(name), type, expected));
    return *actions_.back();
}

}  // namespace engine::input
