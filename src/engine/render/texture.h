#pragma once
// Images for materials and widgets, kept in memory so the renderer can upload
// them (and re-upload after markChanged). Colour textures hold sRGB-encoded
// RGBA8 as image files do; the font atlas is a single coverage channel.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/instance_id.h"
#include "engine/core/reflection.h"

namespace engine {

class Texture {
public:
    enum class Format { Rgba8, Alpha8 };

    std::string name;
    int width = 0;
    int height = 0;
    Format format = Format::Rgba8;
    std::vector<std::uint8_t> pixels;  // rows bottom-up, tightly packed
    bool smooth = true;                // linear filtering (false: nearest)
    bool repeat = true;                // wrap (false: clamp to the edge)

    // Bytes per pixel of the format.
    int bytesPerPixel() const { return format == Format::Rgba8 ? 4 : 1; }
    // Pixel data matches the size.
    bool valid() const;
    void markChanged() { ++version_; }
    std::uint64_t version() const { return version_; }
    std::uint64_t id() const { return id_.value(); }

private:
    std::uint64_t version_ = 1;
    InstanceId id_;
};

using TexturePtr = std::shared_ptr<Texture>;

// A width x height texture of one colour (r, g, b, a bytes).
TexturePtr makeSolidTexture(int width, int height, std::uint32_t rgba);
// Decodes a PNG, JPEG, TGA or BMP file into RGBA8, or nullptr with `error` set.
TexturePtr loadTextureFile(const std::string& path, std::string& error);
// A texture from assets/textures/ by file name, loaded once.
TexturePtr textureAsset(const std::string& fileName, std::string& error);
void clearTextureCache();

// Texture fields: "file.png" (under assets/textures/) or null.
template <>
struct FieldTraits<TexturePtr> {
    static void read(TexturePtr& v, const Json& j, ReadContext& ctx);
    static Json write(const TexturePtr& v) { return v ? Json(v->name) : Json(nullptr); }
};

}  // namespace engine
