/*
 * Decides whether the available devices can fill a scheme's required entries, giving each device
 * to at most one entry.
 */
#include "engine/input/control_scheme.h"

#include <algorithm>

#include "engine/input/input_device.h"

namespace engine::input {

bool ControlScheme::isSatisfiedBy(std::span<InputDevice* const> available) const {
    std::vector<const InputDevice*> used;  // each device fills one requirement only
    for (const Requirement& r : devices) {
        if (r.optional || !r.layout) continue;
        // Taking the first match is enough: a device has one layout, so it could not have served
        // an entry with a different one.
        auto it = std::find_if(available.begin(), available.end(), [&](const InputDevice* d) {
            return d && d->connected() && &d->layout() == r.layout &&
                   std::find(used.begin(), used.end(), d) == used.end();
        });
        if (it == available.end()) return false;
        used.push_back(*it);
    }
    return true;
}

}  // namespace engine::input
