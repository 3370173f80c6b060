// Which variant of the lit program a draw is given: each feature it uses, and
// none that it does not (a missing one loses a look, an extra one costs every
// pixel of the surface).

#include <gtest/gtest.h>

#include "engine/render/gl/gl_lit_programs.h"

namespace {

using namespace engine;
using namespace engine::gl::lit_feature;

// Compares the feature mask from litFeatures with a table of draws, then checks the text
// litDefines makes from a bit. A row holds a resolved material plus what the draw adds: light and
// contact shadow counts and four flags. Whole masks are compared, so an extra bit fails a row just
// as a missing one does.
struct FeatureCase {
    const char* name;
    ResolvedMaterial material;
    int lights, contactShadows;
    bool textured, detail, shadows, instanced;
    std::uint32_t expected;
};

// A tiling such as 3 asks for the world texture, and lanes above 0 ask for markings on top. The
// result still hangs on the draw: world(3.0f) gives kWorldTexture only when textured is true, and
// kSurfaceDetail only when detail is true as well.
ResolvedMaterial world(float tiling, int lanes = 0) {
    ResolvedMaterial m;
    m.worldTiling = tiling;
    m.markingLanes = lanes;
    return m;
}

ResolvedMaterial lacquered() {
    ResolvedMaterial m;
    m.clearCoat = 0.8f;
    return m;
}

TEST(LitFeatures, ADrawGetsTheFeaturesItUsesAndNoOthers) {
    const FeatureCase cases[] = {
        {"plain", {}, 0, 0, false, true, false, false, 0},
        {"mesh texture", {}, 0, 0, true, true, false, false, kUvTexture},
        {"world texture without detail", world(3.0f), 0, 0, true, false, false, false, kWorldTexture},
        {"world texture with detail", world(3.0f), 0, 0, true, true, false, false, kWorldTexture | kSurfaceDetail},
        {"a world texture not on the GPU draws untextured", world(3.0f), 0, 0, false, true, false, false, 0},
        {"road", world(3.0f, 4), 0, 0, true, true, false, false, kWorldTexture | kSurfaceDetail | kMarkings},
        {"lacquer", lacquered(), 0, 0, false, true, false, false, kClearCoat},
        {"shadow map", {}, 0, 0, false, true, true, false, kSunShadows},
        {"local lights", {}, 2, 0, false, true, false, false, kLocalLights},
        {"contact shadows", {}, 0, 1, false, true, false, false, kContactShadows},
        {"lacquer lit and shaded", lacquered(), 1, 3, false, true, true, false,
         kClearCoat | kSunShadows | kLocalLights | kContactShadows},
        {"instanced carries no lights or contact shadows", lacquered(), 1, 1, true, true, true, true,
         kUvTexture | kClearCoat | kSunShadows | kInstanced},
    };
    for (const FeatureCase& c : cases) {
        SCOPED_TRACE(c.name);
        RenderInstance inst;
        // Counts pass through std::uint8_t, so a row must stay within 0 to 255: 256 would wrap to
        // 0 and test a draw without lights.
        inst.lightCount = static_cast<std::uint8_t>(c.lights);
        inst.contactShadowCount = static_cast<std::uint8_t>(c.contactShadows);
        EXPECT_EQ(gl::litFeatures(c.material, inst, c.textured, c.detail, c.shadows, c.instanced), c.expected);
    }
}

TEST(LitFeatures, EachFeatureHasItsOwnDefine) {
    const std::pair<std::uint32_t, const char*> defines[] = {
        {kUvTexture, "UV_TEXTURE"},   {kWorldTexture, "WORLD_TEXTURE"},         {kSurfaceDetail, "SURFACE_DETAIL"},
        {kMarkings, "MARKINGS"},      {kClearCoat, "CLEAR_COAT"},               {kSunShadows, "SUN_SHADOWS"},
        {kContactShadows, "CONTACT_SHADOWS"}, {kLocalLights, "LOCAL_LIGHTS"}, {kInstanced, "INSTANCED"},
    };
    // Gathers the bits of the table so that the check after the loop fails when kAll holds a
    // feature that has no row here.
    std::uint32_t all = 0;
    for (const auto& [bit, name] : defines) {
        SCOPED_TRACE(name);
        EXPECT_EQ(gl::litDefines(bit), std::string("#define ") + name + " 1\n");
        all |= bit;
    }
    EXPECT_EQ(all, kAll) << "a feature bit without a define";
    EXPECT_EQ(gl::litDefines(0), "");
}

}  // namespace
