#pragma once
// Which of the 32 layers collide with which. Always symmetric: setting a pair
// sets both directions. The default lets everything collide with everything.

#include <array>
#include <cstdint>

namespace engine {

class CollisionMatrix {
public:
    static constexpr int kLayers = 32;

    CollisionMatrix() { rows_.fill(0xffffffffu); }

    // Whether objects on layers a and b collide; false for layers outside 0..31.
    bool collides(int a, int b) const {
        if (!valid(a) || !valid(b)) return false;
        return ((rows_[static_cast<std::size_t>(a)] >> b) & 1u) != 0;
    }
    // Sets both (a, b) and (b, a); layers outside 0..31 are ignored.
    void set(int a, int b, bool collide) {
        if (!valid(a) || !valid(b)) return;
        setBit(a, b, collide);
        setBit(b, a, collide);
    }
    // The layers that `layer` collides with, as a bit mask (0 for an invalid layer).
    std::uint32_t mask(int layer) const { return valid(layer) ? rows_[static_cast<std::size_t>(layer)] : 0u; }

    friend bool operator==(const CollisionMatrix&, const CollisionMatrix&) = default;

private:
    static constexpr bool valid(int layer) { return layer >= 0 && layer < kLayers; }
    void setBit(int row, int col, bool on) {
        auto& r = rows_[static_cast<std::size_t>(row)];
        if (on) r |= 1u << col;
        else r &= ~(1u << col);
    }
    std::array<std::uint32_t, kLayers> rows_{};
};

}  // namespace engine
