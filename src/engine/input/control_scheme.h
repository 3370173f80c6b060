#pragma once
// A control scheme names a binding group and the devices a player needs for it
// ("Gamepad": one gamepad; "Keyboard": a keyboard and a mouse).

#include <span>
#include <string>
#include <vector>

namespace engine::input {

class DeviceLayout;
class InputDevice;

struct ControlScheme {
    struct Requirement {
        const DeviceLayout* layout = nullptr;
        bool optional = false;
    };
    std::string name;
    std::string bindingGroup;  // bindings in this group belong to the scheme
    std::vector<Requirement> devices;

    // True when `devices` holds a distinct connected device for every required entry.
    bool isSatisfiedBy(std::span<InputDevice* const> devices) const;
};

}  // namespace engine::input
