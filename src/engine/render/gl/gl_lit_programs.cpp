/*
 * Works out which shader features a draw needs as a bit set, turns the set into #define lines and
 * keeps one compiled program per set. The bits from litFeatures go to LitPrograms::get, which
 * compiles on the first request and hands back the stored entry afterwards.
 */
#include "engine/render/gl/gl_lit_programs.h"

#include "engine/render/gl/gl_shaders.h"

namespace engine::gl {

std::uint32_t litFeatures(const ResolvedMaterial& m, const RenderInstance& inst, bool textured, bool surfaceDetail,
                          bool passShadows, bool instanced) {
    using namespace lit_feature;
    std::uint32_t f = 0;
    // World tiling wins over mesh UVs, and detail comes only with it: worldTiling 2 with
    // surfaceDetail on gives 2 | 4 = 6.
    if (textured) f |= m.worldTiling > 0.0f ? (kWorldTexture | (surfaceDetail ? kSurfaceDetail : 0u)) : kUvTexture;
    if (m.markingLanes > 0) f |= kMarkings;
    if (m.clearCoat > 0.0f) f |= kClearCoat;
    if (passShadows) f |= kSunShadows;
    if (instanced) return f | kInstanced;
    if (inst.contactShadowCount > 0) f |= kContactShadows;
    if (inst.lightCount > 0) f |= kLocalLights;
    return f;
}

std::string litDefines(std::uint32_t features) {
    using namespace lit_feature;
    static constexpr std::pair<std::uint32_t, const char*> kNames[] = {
        {kUvTexture, "UV_TEXTURE"},   {kWorldTexture, "WORLD_TEXTURE"},     {kSurfaceDetail, "SURFACE_DETAIL"},
        {kMarkings, "MARKINGS"},      {kClearCoat, "CLEAR_COAT"},           {kSunShadows, "SUN_SHADOWS"},
        {kContactShadows, "CONTACT_SHADOWS"}, {kLocalLights, "LOCAL_LIGHTS"}, {kInstanced, "INSTANCED"},
    };
    std::string out;
    for (const auto& [bit, name] : kNames)
        if (features & bit) out += std::string("#define ") + name + " 1\n";
    return out;
}

LitPrograms::Entry* LitPrograms::get(std::uint32_t features) {
    // Unknown bits are dropped, so they cannot store the same variant twice.
    features &= lit_feature::kAll;
    auto it = programs_.find(features);
    if (it == programs_.end()) {
        auto entry = std::make_unique<Entry>();
        // GLSL wants #version before anything else, so the defines follow it.
        const std::string head = "#version 330 core\n" + litDefines(features);
        const std::string label = "lit " + std::to_string(features);
        // A variant that fails stays in the map empty, so it is neither tried nor logged again.
        if (!entry->program.build(label.c_str(), (head + shaders::kLitVertexBody).c_str(), (head + shaders::kLitFragmentBody).c_str()))
            entry.reset();
        it = programs_.emplace(features, std::move(entry)).first;
    }
    // Entries live on the heap, so this pointer survives a rehash of the map.
    return it->second.get();
}

std::size_t LitPrograms::built() const {
    std::size_t n = 0;
    for (const auto& [features, entry] : programs_) n += entry ? 1 : 0;
    return n;
}

}  // namespace engine::gl
