#pragma once
// The mark each wheel of a vehicle is drawing, one slot per wheel in the
// vehicle's wheel order. Walking the slots (a reset releases every mark) starts
// fade routines and fills the free pool in that order, so it must not depend on
// where the wheels happen to live in memory, as a hash map keyed by them would.

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/handle.h"
#include "engine/render/trail_renderer.h"

namespace vehicle {
class Wheel;
}

namespace effects {

class WheelTrailSlots {
public:
    using Slot = std::pair<const vehicle::Wheel*, engine::Handle<engine::TrailRenderer>>;

    // The wheel's slot, opened after the others when the wheel has none yet.
    engine::Handle<engine::TrailRenderer>& operator[](const vehicle::Wheel* wheel) {
        if (Slot* s = find(wheel)) return s->second;
        return slots_.emplace_back(wheel, engine::Handle<engine::TrailRenderer>{}).second;
    }
    // The wheel's slot; throws std::out_of_range for a wheel without one.
    const engine::Handle<engine::TrailRenderer>& at(const vehicle::Wheel* wheel) const {
        for (const Slot& s : slots_)
            if (s.first == wheel) return s.second;
        throw std::out_of_range("no tyre-mark slot for that wheel");
    }
    std::size_t size() const { return slots_.size(); }
    void clear() { slots_.clear(); }
    auto begin() { return slots_.begin(); }
    auto end() { return slots_.end(); }
    auto begin() const { return slots_.begin(); }
    auto end() const { return slots_.end(); }

private:
    Slot* find(const vehicle::Wheel* wheel) {
        auto it = std::find_if(slots_.begin(), slots_.end(), [wheel](const Slot& s) { return s.first == wheel; });
        return it == slots_.end() ? nullptr : &*it;
    }
    std::vector<Slot> slots_;
};

}  // namespace effects
