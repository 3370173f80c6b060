/*
 * Owns the actions of one map through pointers, so references to them stay valid while more are
 * added. Each action is built with a reference to its map, and the map can be neither copied nor
 * moved, which keeps that address fixed. ActionDocumentReader fills it as a friend through
 * addAction.
 */
#pragma once
// A named group of actions that is enabled and disabled together ("Input").

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_action.h"

namespace engine::input {

class ActionCollection;

class ActionMap {
public:
    ActionMap(ActionCollection& collection, std::string name) : collection_(&collection), name_(std::move(name)) {}
    ActionMap(const ActionMap&) = delete;
    ActionMap& operator=(const ActionMap&) = delete;

    const std::string& name() const { return name_; }
    ActionCollection& collection() const { return *collection_; }

    std::size_t actionCount() const { return actions_.size(); }
    // The index is not checked and must be below actionCount().
    InputAction& action(std::size_t index) const { return *actions_[index]; }
    // In document order.
    std::vector<InputAction*> actions() const;
    // By name (case-insensitive); nullptr when missing.
    InputAction* findAction(std::string_view name) const;

    bool enabled() const { return enabled_; }
    void enable();
    void disable();

private:
    friend class ActionDocumentReader;
    InputAction& addAction(std::string name, ActionType type, ExpectedControl expected);

    // Not owned; set from a reference, so it starts out non-null.
    ActionCollection* collection_;
    std::string name_;
    std::vector<std::unique_ptr<InputAction>> actions_;
    bool enabled_ = false;
};

}  // namespace engine::input
