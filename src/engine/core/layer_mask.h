#pragma once
// A set of the 32 layers as a bit mask. Data files give it as an integer, as a
// list of layer indices, or as {"value": n}.

#include <cstdint>

#include "engine/core/reflection.h"

namespace engine {

struct LayerMask {
    std::int32_t value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(std::int32_t v) : value(v) {}
    constexpr operator std::int32_t() const { return value; }
    // Layers outside 0..31 are never in a mask.
    constexpr bool contains(int layer) const {
        return layer >= 0 && layer <= 31 && ((static_cast<std::uint32_t>(value) >> layer) & 1u) != 0;
    }
    static constexpr LayerMask everything() { return LayerMask(-1); }
    static constexpr LayerMask of(int layer) {
        return layer >= 0 && layer <= 31 ? LayerMask(static_cast<std::int32_t>(1u << layer)) : LayerMask(0);
    }
};

template <>
struct FieldTraits<LayerMask> {
    static void read(LayerMask& v, const Json& j, ReadContext& ctx);
    static Json write(const LayerMask& v) { return v.value; }
};

}  // namespace engine
