/*
 * Stores surface properties and the ways to reach them: by field, by numeric identifier, from a
 * JSON asset or as a per-renderer override. Identifiers of the lit shader's four properties lead
 * to the plain fields and others to maps, so a value set one way is seen the other way. Asset
 * files and inline objects are read through the same reflected fields; assets are then cached and
 * handed out shared. Copying a slot list keeps that sharing but duplicates private instances.
 */
#include "engine/render/material.h"

#include "engine/core/resources.h"

namespace engine {

namespace shader_property {
// The identifier is looked up on the first call and kept, so the comparisons in the accessors
// below cost no name lookup.
int color() {
    static const int id = propertyId("Color");
    return id;
}
int emission() {
    static const int id = propertyId("_EmissionColor");
    return id;
}
int mainTexture() {
    static const int id = propertyId("Texture");
    return id;
}
int smoothness() {
    static const int id = propertyId("Smoothness");
    return id;
}
}  // namespace shader_property

void Material::setColor(int id, const Color& c) {
    if (id == shader_property::color()) color = c;
    else if (id == shader_property::emission()) emissionColor = c;
    else colors_[id] = c;
}

Color Material::getColor(int id) const {
    if (id == shader_property::color()) return color;
    if (id == shader_property::emission()) return emissionColor;
    auto it = colors_.find(id);
    return it == colors_.end() ? Color::clear() : it->second;
}

void Material::setFloat(int id, float value) {
    if (id == shader_property::smoothness()) smoothness = value;
    else floats_[id] = value;
}

float Material::getFloat(int id) const {
    if (id == shader_property::smoothness()) return smoothness;
    auto it = floats_.find(id);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::setTexture(int id, TexturePtr t) {
    if (id == shader_property::mainTexture()) texture = std::move(t);
    else textures_[id] = std::move(t);
}

TexturePtr Material::getTexture(int id) const {
    if (id == shader_property::mainTexture()) return texture;
    auto it = textures_.find(id);
    return it == textures_.end() ? nullptr : it->second;
}

// The four built-in properties count as present even when untouched. For others an entry is
// enough: a texture set to null answers true here, though getTexture returns nullptr for it just
// as for one never set.
bool Material::hasProperty(int id) const {
    return id == shader_property::color() || id == shader_property::emission() || id == shader_property::mainTexture() ||
           id == shader_property::smoothness() || colors_.count(id) || floats_.count(id) || textures_.count(id);
}

void Material::reflect(Fields& f) {
    f("name", name);
    f("color", color);
    f("texture", texture);
    f("emission", emissionColor);
    f("emissionTint", emissionTint);
    f("smoothness", smoothness);
    f("worldTiling", worldTiling);
    f("clearCoat", clearCoat);
    f("markingLanes", markingLanes);
    f("markingScale", markingScale);
    f("markingAlongU", markingAlongU);
}

std::optional<Color> MaterialPropertyBlock::color(int id) const {
    auto it = colors_.find(id);
    return it == colors_.end() ? std::nullopt : std::optional<Color>(it->second);
}

std::optional<float> MaterialPropertyBlock::floatValue(int id) const {
    auto it = floats_.find(id);
    return it == floats_.end() ? std::nullopt : std::optional<float>(it->second);
}

TexturePtr MaterialPropertyBlock::texture(int id) const {
    auto it = textures_.find(id);
    return it == textures_.end() ? nullptr : it->second;
}

void MaterialPropertyBlock::clear() {
    colors_.clear();
    floats_.clear();
    textures_.clear();
}

MaterialSlots& MaterialSlots::operator=(const MaterialSlots& other) {
    // Without this test the clear below would empty the very list about to be copied.
    if (this == &other) return *this;
    list.clear();
    list.reserve(other.list.size());
    for (const MaterialPtr& m : other.list) {
        if (m && m->instanceOwner_ != 0) {
            auto copy = std::make_shared<Material>(*m);
            copy->instanceOwner_ = 0;  // the receiving renderer makes its own instance on request
            list.push_back(std::move(copy));
        } else {
            // Shared materials pass on as they are, and so do null entries, which keeps slot
            // numbers the same in the copy.
            list.push_back(m);
        }
    }
    return *this;
}

namespace {
std::map<std::string, MaterialPtr>& cache() {
    static std::map<std::string, MaterialPtr> c;
    return c;
}
}  // namespace

// The full path is the cache key. A failed read returns before the cache is filled, so a later
// call tries the file again.
MaterialPtr materialAsset(const std::string& name, std::string& error) {
    const auto file = resources().root() / "materials" / (name + ".json");
    const std::string key = file.string();
    if (auto it = cache().find(key); it != cache().end()) return it->second;
    auto doc = readJsonFile(file, error);
    if (!doc) return nullptr;
    if (!doc->is_object()) {
        error = key + ": a material file must hold an object";
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    ReadContext ctx(key);
    readFields(reflector(*m), *doc, ctx);
    if (m->name.empty()) m->name = name;
    cache()[key] = m;
    return m;
}

// Whoever holds a material keeps it alive; the next request for its name reads the file into a
// new, separate object.
void clearMaterialCache() { cache().clear(); }

// On a value of the wrong kind or a failed load, v keeps the material it had and the problem goes
// to ctx. An inline object gets a fresh material, since the old one may be shared.
void FieldTraits<MaterialPtr>::read(MaterialPtr& v, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (j.is_string()) {
        std::string error;
        if (MaterialPtr m = materialAsset(j.get<std::string>(), error)) v = std::move(m);
        else ctx.error("material \"" + j.get<std::string>() + "\": " + error);
        return;
    }
    if (!j.is_object()) {
        ctx.error(std::string("expected a material name or object, got ") + jsonTypeName(j));
        return;
    }
    auto m = std::make_shared<Material>();
    readFields(reflector(*m), j, ctx);
    v = std::move(m);
}

Json FieldTraits<MaterialPtr>::write(const MaterialPtr& v) {
    if (!v) return nullptr;
    // Written out in full even when it came from an asset, so a name in the source data becomes an
    // inline object.
    return writeFields(reflector(*v));
}

}  // namespace engine
