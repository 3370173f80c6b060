#pragma once
// Keeps the tyre marks of a vehicle that is gone (a respawn replaces the car by
// a fresh copy) on the ground until the longest-lived of them has faded, then
// removes them. It sits on the vehicle's effects root, which is no part of the
// vehicle, so nothing the vehicle's destruction takes along.

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace effects {

class FadingMarks : public engine::Component {
    SANDBOX_COMPONENT(FadingMarks)
public:
    // Stops every mark under this object from drawing and removes the object
    // once each mark's own lifetime (its points' time, seconds of game time) has passed.
    void FadeOutAndRemove();

private:
    engine::Routine RemoveAfter(float seconds);
};

}  // namespace effects
