/*
 * Reads a layer mask from an integer, a list of layer indices or an object wrapping either under
 * "value"; input it reports as an error leaves the mask unchanged.
 */
#include "engine/core/layer_mask.h"

#include "engine/core/log.h"

namespace engine {

void FieldTraits<LayerMask>::read(LayerMask& v, const Json& j, ReadContext& ctx) {
    const Json* value = &j;
    if (j.is_object() && j.contains("value")) value = &j["value"];
    if (value->is_number_integer()) {
        const long long x = value->get<long long>();
        if (x < INT32_MIN || x > UINT32_MAX) {
            ctx.error("layer mask out of 32-bit range");
            return;
        }
        // Signed and unsigned spellings meet here: -1 and 4294967295 both become 0xffffffff and
        // are stored as -1.
        v.value = static_cast<std::int32_t>(static_cast<std::uint32_t>(x & 0xffffffffll));
        return;
    }
    if (value->is_array()) {
        // Collected apart from v so a bad index midway changes nothing. [0, 3] gives 1 | 8 = 9,
        // repeats have no effect, and an empty list gives 0.
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < value->size(); ++i) {
            const Json& layer = (*value)[i];
            if (!layer.is_number_integer() || layer.get<long long>() < 0 || layer.get<long long>() > 31) {
                ReadContext::Scope s(ctx, i);
                ctx.error("expected a layer index 0..31");
                return;
            }
            bits |= 1u << layer.get<int>();
        }
        v.value = static_cast<std::int32_t>(bits);
        return;
    }
    ctx.error(std::string("expected a layer mask, got ") + jsonTypeName(j));
}

}  // namespace engine
