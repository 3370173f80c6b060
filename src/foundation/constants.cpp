/*
 * Reads layers and scene fields from JSON, each in a plain or an object form. Input that does not
 * fit is reported through the context and leaves the target as it was.
 */
#include "foundation/constants.h"

namespace engine {

void FieldTraits<foundation::Layer>::read(foundation::Layer& v, const Json& j, ReadContext& ctx) {
    const Json& value = j.is_object() && j.contains("value") ? j["value"] : j;
    if (!value.is_number_integer()) {
        ctx.error(std::string("expected a layer index, got ") + jsonTypeName(value));
        return;
    }
    // Checked at 64 bits before narrowing, since 4294967296 cut to a 32-bit int would pass as
    // layer 0.
    const long long layer = value.get<long long>();
    if (layer < 0 || layer > 31) {
        ctx.error("layer index outside 0..31");
        return;
    }
    v.value = static_cast<int>(layer);
}

void FieldTraits<foundation::SceneField>::read(foundation::SceneField& v, const Json& j, ReadContext& ctx) {
    if (j.is_string()) {
        v.SceneName = j.get<std::string>();
        return;
    }
    if (j.is_object() && j.contains("SceneName") && j["SceneName"].is_string()) {
        v.SceneName = j["SceneName"].get<std::string>();
        // The asset reference is optional: if it is absent or not a string, the read still
        // succeeds.
        if (j.contains("SceneAsset") && j["SceneAsset"].is_string()) v.SceneAsset = j["SceneAsset"].get<std::string>();
        return;
    }
    ctx.error(std::string("expected a scene name, got ") + jsonTypeName(j));
}

}  // namespace engine
