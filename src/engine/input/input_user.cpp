/*
 * Keeps the link between a player and an action collection consistent from both ends, along with
 * the player's device list. Real changes to that list invalidate the input system, while calls
 * that change nothing return before that. The destructor invalidates the collection only if it
 * still names this user.
 */
#include "engine/input/input_user.h"

#include <algorithm>

#include "engine/input/action_collection.h"
#include "engine/input/input_system.h"

namespace engine::input {

InputUser::~InputUser() {
    if (ActionCollection* c = actions_.get(); c && c->user() == this) c->invalidate();
}

bool InputUser::isPaired(const InputDevice& device) const {
    return std::find(devices_.begin(), devices_.end(), &device) != devices_.end();
}

void InputUser::pair(InputDevice& device) {
    if (isPaired(device)) return;
    devices_.push_back(&device);
    system_->invalidate();
}

void InputUser::unpair(InputDevice& device) {
    const auto it = std::find(devices_.begin(), devices_.end(), &device);
    if (it == devices_.end()) return;
    devices_.erase(it);
    system_->invalidate();
}

void InputUser::unpairAll() {
    if (devices_.empty()) return;
    devices_.clear();
    system_->invalidate();
}

void InputUser::associateActions(ActionCollection* collection) {
    if (ActionCollection* old = actions_.get(); old && old != collection && old->user() == this) old->setUser(nullptr);
    if (collection) {
        // Without this reset the previous user's handle would still point at a collection that now
        // answers to this one.
        if (InputUser* previous = collection->user(); previous && previous != this) previous->actions_.reset();
        collection->setUser(this);
    }
    actions_ = collection;
}

}  // namespace engine::input
