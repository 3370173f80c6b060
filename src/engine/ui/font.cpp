/*
 * Reads a TrueType file with stb_truetype and packs its characters into one square alpha texture
 * per pixel size. Font owns the file bytes, the parsed font info and the atlases; a FontAtlas
 * borrows the font info for kerning, so it must not be used after its Font is gone. Callers get a
 * Font from load() or defaultFont(), ask it for an atlas, then move the pen with advance() and
 * place characters with quad(). An atlas that cannot be packed is still returned, without glyphs
 * or texture.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>

#include "engine/core/log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace engine {

struct FontInfoHolder {
    stbtt_fontinfo info;
};

namespace {
// Basic Latin, Latin-1, Latin Extended-A, and the dashes, quotes, bullet and
// ellipsis of General Punctuation: [first, last + 1).
constexpr char32_t kRanges[][2] = {{32, 127}, {160, 384}, {0x2010, 0x2027}};
constexpr char32_t kFallback = '?';
std::string g_fontPath;
}  // namespace

// An empty path or an empty environment variable counts as not set, so the next source is tried.
std::string fontPath() {
    if (!g_fontPath.empty()) return g_fontPath;
    if (const char* env = std::getenv("SANDBOX_FONT"); env && *env) return env;
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

void setFontPath(std::string path) { g_fontPath = std::move(path); }

// Defined here because destroying the unique_ptr needs FontInfoHolder to be a complete type.
Font::~Font() = default;

std::shared_ptr<Font> Font::load(const std::string& path) {
    static std::set<std::string> reported;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto fail = [&](const std::string& why) -> std::shared_ptr<Font> {
        if (reported.insert(path).second) log::error("Font " + path + " " + why + "; texts are not drawn");
        return nullptr;
    };
    if (!in && bytes.empty()) return fail("cannot be read");
    std::shared_ptr<Font> f(new Font());
    // The bytes move into the font before parsing because stbtt_fontinfo keeps a raw pointer to
    // them; data_ must not be changed or resized afterwards.
    f->data_ = std::move(bytes);
    f->info_ = std::make_unique<FontInfoHolder>();
    const int offset = stbtt_GetFontOffsetForIndex(f->data_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f->info_->info, f->data_.data(), offset)) return fail("is not a TrueType font");
    return f;
}

std::shared_ptr<Font> Font::defaultFont() {
    static std::string loadedPath;
    static std::shared_ptr<Font> font;
    const std::string path = fontPath();
    // The path is remembered even when loading fails, so a bad path is not read again on each
    // call. A changed path replaces the font, and holders of the old shared_ptr keep theirs.
    if (path != loadedPath) {
        loadedPath = path;
        font = load(path);
    }
    return font;
}

const FontAtlas* Font::atlas(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 4, 256);
    if (auto it = atlases_.find(pixelSize); it != atlases_.end()) return it->second.get();

    auto atlas = std::make_unique<FontAtlas>();
    atlas->pixelSize_ = pixelSize;
    atlas->info_ = &info_->info;
    const float scale = stbtt_ScaleForPixelHeight(&info_->info, static_cast<float>(pixelSize));
    atlas->scale_ = scale;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info_->info, &ascent, &descent, &gap);
    atlas->ascent_ = static_cast<float>(ascent) * scale;
    atlas->descent_ = static_cast<float>(descent) * scale;
    atlas->lineGap_ = static_cast<float>(gap) * scale;

    std::size_t glyphCount = 0;
    for (const auto& r : kRanges) glyphCount += r[1] - r[0];
    // Start from an estimate of the glyphs' area and grow until they fit.
    int side = 64;
    while (static_cast<std::size_t>(side) * static_cast<std::size_t>(side) < glyphCount * static_cast<std::size_t>(pixelSize) * static_cast<std::size_t>(pixelSize) * 3 / 4) side *= 2;
    // The ranges hold 95 + 224 + 23 = 342 glyphs. At 16 px the estimate is 342 * 256 * 3 / 4 =
    // 65664 pixels, just over 256 * 256 = 65536, so packing starts at a side of 512.
    for (; side <= 4096; side *= 2) {
        std::vector<unsigned char> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
        std::vector<stbtt_packedchar> packed(glyphCount);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, pixels.data(), side, side, 0, 1, nullptr)) break;
        std::vector<stbtt_pack_range> ranges;
        std::size_t at = 0;
        for (const auto& r : kRanges) {
            stbtt_pack_range pr{};
            pr.font_size = static_cast<float>(pixelSize);
            pr.first_unicode_codepoint_in_range = static_cast<int>(r[0]);
            pr.num_chars = static_cast<int>(r[1] - r[0]);
            // The ranges share one array, each starting where the one before ended; the loop that
            // fills glyphs_ must walk kRanges in the same order.
            pr.chardata_for_range = packed.data() + at;
            at += r[1] - r[0];
            ranges.push_back(pr);
        }
        const int ok = stbtt_PackFontRanges(&pc, data_.data(), 0, ranges.data(), static_cast<int>(ranges.size()));
        stbtt_PackEnd(&pc);
        // Zero means some glyph found no room, so the next round tries double the side with fresh
        // buffers.
        if (!ok) continue;
        at = 0;
        for (const auto& r : kRanges)
            for (char32_t c = r[0]; c < r[1]; ++c, ++at) {
                const stbtt_packedchar& p = packed[at];
                atlas->glyphs_[c] = {p.x0, p.y0, p.x1, p.y1, p.xoff, p.yoff, p.xoff2, p.yoff2, p.xadvance};
            }
        // Our textures start at the bottom row; the packer wrote top-down.
        auto tex = std::make_shared<Texture>();
        tex->name = "font atlas";
        tex->width = side;
        tex->height = side;
        tex->format = Texture::Format::Alpha8;
        tex->repeat = false;
        tex->pixels.resize(pixels.size());
        for (int y = 0; y < side; ++y)
            std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * side, side,
                        tex->pixels.begin() + static_cast<std::ptrdiff_t>(side - 1 - y) * side);
        atlas->texture_ = std::move(tex);
        break;
    }
    if (!atlas->texture_) log::error(str("Font atlas for ", pixelSize, " px does not fit; texts of that size are not drawn"));
    const FontAtlas* result = atlas.get();
    // A failed atlas is stored too, so its error is logged once per size and not at each request.
    atlases_[pixelSize] = std::move(atlas);
    return result;
}

const FontAtlas::Glyph* FontAtlas::find(char32_t c) const {
    if (auto it = glyphs_.find(c); it != glyphs_.end()) return &it->second;
    if (auto it = glyphs_.find(kFallback); it != glyphs_.end()) return &it->second;
    return nullptr;
}

float FontAtlas::advance(char32_t c, char32_t next) const {
    const Glyph* g = find(c);
    float a = g ? g->advance : 0.0f;
    // Kerning comes in unscaled font units, unlike the glyph's advance, which the packer already
    // gives in pixels.
    if (next && info_)
        a += static_cast<float>(stbtt_GetCodepointKernAdvance(static_cast<const stbtt_fontinfo*>(info_), static_cast<int>(c), static_cast<int>(next))) * scale_;
    return a;
}

bool FontAtlas::quad(char32_t c, float x, GlyphQuad& out) const {
    const Glyph* g = find(c);
    if (!g || !texture_ || g->x1 <= g->x0 || g->y1 <= g->y0) return false;
    const float side = static_cast<float>(texture_->width);
    // The packer measures y downwards from the baseline, so signs flip and top and bottom swap:
    // yoff -12 and yoff2 3 give a box from -3 to 12.
    out.min = {x + g->xoff, -g->yoff2};
    out.max = {x + g->xoff2, -g->yoff};
    // Atlas rows were flipped when stored, so v counts from the bottom.
    out.uvMin = {g->x0 / side, 1.0f - g->y1 / side};
    out.uvMax = {g->x1 / side, 1.0f - g->y0 / side};
    return true;
}

}  // namespace engine
