/*
 * Creates textures from files, from a single colour or from named generated surfaces. A texture
 * field read from data goes through textureAsset, which chooses between drawing and loading by the
 * name's prefix and shares the result through one cache. Failures return nullptr with a message
 * and are not cached, so a later request tries again.
 */
#include "engine/render/texture.h"

#include "engine/render/surface_textures.h"

#include <map>

#include "engine/core/resources.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_HDR
#define STBI_NO_PIC
#define STBI_NO_PNM
#define STBI_NO_PSD
#define STBI_NO_GIF
#include <stb/stb_image.h>

namespace engine {

bool Texture::valid() const {
    return width > 0 && height > 0 &&
           pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(bytesPerPixel());
}

TexturePtr makeSolidTexture(int width, int height, std::uint32_t rgba) {
    auto t = std::make_shared<Texture>();
    t->name = "solid";
    t->width = std::max(1, width);
    t->height = std::max(1, height);
    t->pixels.resize(static_cast<std::size_t>(t->width) * static_cast<std::size_t>(t->height) * 4);
    // Red sits in the top byte: 0xFF8000FF is written as 255, 128, 0, 255.
    for (std::size_t i = 0; i < t->pixels.size(); i += 4) {
        t->pixels[i] = static_cast<std::uint8_t>(rgba >> 24);
        t->pixels[i + 1] = static_cast<std::uint8_t>(rgba >> 16);
        t->pixels[i + 2] = static_cast<std::uint8_t>(rgba >> 8);
        t->pixels[i + 3] = static_cast<std::uint8_t>(rgba);
    }
    return t;
}

TexturePtr loadTextureFile(const std::string& path, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // Image files store the top row first; our textures start at the bottom.
    stbi_set_flip_vertically_on_load_thread(1);
    // The last argument asks for four channels whatever the file holds, so the size computed below
    // is always right.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        error = path + ": cannot be decoded as an image (" + stbi_failure_reason() + ")";
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    // The pixels are copied because the decoder's buffer must be released through its own free
    // function.
    t->pixels.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    return t;
}

namespace {
std::map<std::string, TexturePtr>& cache() {
    static std::map<std::string, TexturePtr> c;
    return c;
}
}  // namespace

TexturePtr textureAsset(const std::string& fileName, std::string& error) {
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    if (fileName.rfind(kGeneratedTexturePrefix, 0) == 0) {
        // Drawn once per process and shared, like a file.
        if (auto it = cache().find(fileName); it != cache().end()) return it->second;
        const std::string surface = fileName.substr(std::string(kGeneratedTexturePrefix).size());
        TexturePtr t = generateSurfaceTexture(surface);
        if (!t) {
            std::string known;
            for (const auto& n : generatedSurfaceNames()) known += (known.empty() ? "" : ", ") + n;
            error = "no generated texture \"" + surface + "\" (there are " + known + ")";
            return nullptr;
        }
        cache()[fileName] = t;
        return t;
    }
    const std::string path = (resources().root() / "textures" / fileName).string();
    if (auto it = cache().find(path); it != cache().end()) return it->second;
    TexturePtr t = loadTextureFile(path, error);
    if (t) {
        // Keeps the name as requested rather than the full path, so FieldTraits writes back the
        // same text it read.
        t->name = fileName;
        cache()[path] = t;
    }
    return t;
}

// Drops only the cache's references; textures still held elsewhere stay alive, but the next
// request creates a new object.
void clearTextureCache() { cache().clear(); }

void FieldTraits<TexturePtr>::read(TexturePtr& v, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) {
        ctx.error(std::string("expected a texture file name, got ") + jsonTypeName(j));
        return;
    }
    std::string error;
    // On failure the field keeps its previous texture and the error goes to the read context.
    if (TexturePtr t = textureAsset(j.get<std::string>(), error)) v = std::move(t);
    else ctx.error(error);
}

}  // namespace engine
