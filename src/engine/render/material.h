#pragma once
// Surface looks for the lit shader, and per-renderer overrides of them.
//
// Colours: `color` is sRGB-encoded as picked in a colour chooser (converted to
// linear for lighting); `emissionColor` is linear and may exceed 1 (white x 2 is a
// lit lamp). `emissionTint` (linear) filters whatever emission reaches the
// surface, as a coloured lens does: a lamp switched by a white emission glows in
// its own colour. Alpha below 1 draws the surface blended (glass).
//
// The lit shader's properties can also be addressed by identifier, for assets
// that name them: "Color", "Texture", "Smoothness", and the emission colour
// "_EmissionColor" (the name lamp assets use).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/instance_id.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"
#include "engine/render/property_id.h"
#include "engine/render/texture.h"

namespace engine {

namespace shader_property {
int color();        // "Color"
int emission();     // "_EmissionColor"
int mainTexture();  // "Texture"
int smoothness();   // "Smoothness"
}  // namespace shader_property

class Material {
public:
    std::string name;
    Color color = Color::white();          // base colour, sRGB-encoded
    TexturePtr texture;                    // optional; multiplies the colour
    Color emissionColor = Color::black();  // linear, may exceed 1
    Color emissionTint = Color::white();   // linear filter on the emission (material or property block)
    float smoothness = 0.3f;               // 0 matte .. 1 mirror-like highlights
    // Metres that one repeat of the texture covers when it is laid in world
    // space (ground, walls: no UVs needed, and a generated surface's texel is
    // taken times two so the colour stays the same on average); 0 uses the
    // mesh's UVs and the texture as it is.
    float worldTiling = 0.0f;
    // A clear lacquer over the colour (car paint): a sharp second highlight
    // and the sky mirrored at grazing angles, 0 .. 1.
    float clearCoat = 0.0f;
    // Painted road lines laid by the mesh's UVs (u across the road, v along
    // it): white edge lines and, with more than one lane, dashed lines between
    // the lanes. 0 lanes paints nothing.
    int markingLanes = 0;
    glm::vec2 markingScale{1.0f, 1.0f};  // metres per UV unit across and along the road
    // The road runs along u instead (v across it): a box laid along X, whose
    // top face's u follows X. markingScale stays across, then along.
    bool markingAlongU = false;

    // Properties by identifier: the four of the lit shader map onto the fields
    // above; any other name is kept (and answered) but not drawn.
    void setColor(int propertyId, const Color& c);
    Color getColor(int propertyId) const;  // transparent black when never set
    void setFloat(int propertyId, float value);
    float getFloat(int propertyId) const;  // 0 when never set
    void setTexture(int propertyId, TexturePtr t);
    TexturePtr getTexture(int propertyId) const;
    bool hasProperty(int propertyId) const;

    bool transparent() const { return color.a < 0.999f; }
    std::uint64_t id() const { return id_.value(); }
    // The renderer that made this material as its own instance (0: a shared material).
    std::uint64_t instanceOwner() const { return instanceOwner_; }

    void reflect(Fields& f);

private:
    friend class Renderer;
    friend struct MaterialSlots;
    std::map<int, Color> colors_;
    std::map<int, float> floats_;
    std::map<int, TexturePtr> textures_;
    std::uint64_t instanceOwner_ = 0;
    InstanceId id_;
};

using MaterialPtr = std::shared_ptr<Material>;

// Values that override a renderer's materials for that renderer only, without
// making material instances (a lamp fades its emission this way).
class MaterialPropertyBlock {
public:
    void setColor(int propertyId, const Color& c) { colors_[propertyId] = c; }
    void setFloat(int propertyId, float value) { floats_[propertyId] = value; }
    void setTexture(int propertyId, TexturePtr t) { textures_[propertyId] = std::move(t); }
    std::optional<Color> color(int propertyId) const;
    std::optional<float> floatValue(int propertyId) const;
    TexturePtr texture(int propertyId) const;  // nullptr when not set
    bool hasTexture(int propertyId) const { return textures_.count(propertyId) != 0; }
    bool isEmpty() const { return colors_.empty() && floats_.empty() && textures_.empty(); }
    void clear();

private:
    std::map<int, Color> colors_;
    std::map<int, float> floats_;
    std::map<int, TexturePtr> textures_;
};

// The material list of one renderer. Copying it (cloning an object) keeps
// shared materials shared but duplicates the original's own instances, so no
// two renderers ever hold the same instance.
struct MaterialSlots {
    std::vector<MaterialPtr> list;

    MaterialSlots() = default;
    MaterialSlots(const MaterialSlots& other) { *this = other; }
    MaterialSlots& operator=(const MaterialSlots& other);
};

// A material from assets/materials/NAME.json ({"color": ..., "emission": ...,
// "texture": ..., "smoothness": ...}), loaded once and shared.
MaterialPtr materialAsset(const std::string& name, std::string& error);
void clearMaterialCache();

// Material fields: "NAME" (a material asset), an inline object with the same
// keys as an asset file, or null.
template <>
struct FieldTraits<MaterialPtr> {
    static void read(MaterialPtr& v, const Json& j, ReadContext& ctx);
    static Json write(const MaterialPtr& v);
};
template <>
struct FieldTraits<MaterialSlots> {
    static void read(MaterialSlots& v, const Json& j, ReadContext& ctx) { FieldTraits<std::vector<MaterialPtr>>::read(v.list, j, ctx); }
    static Json write(const MaterialSlots& v) { return FieldTraits<std::vector<MaterialPtr>>::write(v.list); }
};

}  // namespace engine
