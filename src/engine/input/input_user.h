#pragma once
// A player as the input system sees them: the devices paired with them and the
// action collection they play with. A collection associated with a user sees
// only that user's paired devices; several users may share a device (two
// players on one keyboard, told apart by their bindings).

#include <vector>

#include "engine/core/handle.h"

namespace engine::input {

class ActionCollection;
class InputDevice;
class InputSystem;

class InputUser : public Lifetime {
public:
    ~InputUser() override;
    InputUser(const InputUser&) = delete;
    InputUser& operator=(const InputUser&) = delete;

    int id() const { return id_; }  // unique within the input system, never reused
    InputSystem& system() const { return *system_; }

    const std::vector<InputDevice*>& pairedDevices() const { return devices_; }
    bool isPaired(const InputDevice& device) const;
    // Pairing twice is harmless; a disconnected device stays paired and counts again when it returns.
    void pair(InputDevice& device);
    void unpair(InputDevice& device);
    void unpairAll();

    // Restricts `collection` to this user's devices (nullptr drops the association).
    // A collection belongs to at most one user; associating it here takes it from
    // its previous user.
    void associateActions(ActionCollection* collection);
    ActionCollection* actions() const { return actions_.get(); }

private:
    friend class InputSystem;
    InputUser(InputSystem& system, int id) : system_(&system), id_(id) {}

    InputSystem* system_;
    int id_;
    std::vector<InputDevice*> devices_;
    Handle<ActionCollection> actions_;
};

}  // namespace engine::input
