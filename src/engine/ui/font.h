#pragma once
// A TrueType font rasterised into glyph atlases (one per pixel size, made on
// first use). Covers Basic Latin, Latin-1, Latin Extended-A and common
// punctuation (dashes, quotes, bullet, ellipsis); other
// characters show as '?'.
//
// The font file is a setting: setFontPath(), else $SANDBOX_FONT, else DejaVu Sans.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/texture.h"

namespace engine {

// One glyph placed at a pen position: its box and atlas coordinates, in atlas
// pixels with y up from the baseline.
struct GlyphQuad {
    glm::vec2 min{0.0f}, max{0.0f};
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};
};

class FontAtlas {
public:
    int pixelSize() const { return pixelSize_; }
    float ascent() const { return ascent_; }    // above the baseline, > 0
    float descent() const { return descent_; }  // below the baseline, < 0
    float lineHeight() const { return ascent_ - descent_ + lineGap_; }
    const TexturePtr& texture() const { return texture_; }
    // Horizontal advance of a character (kerning with the next one included when given).
    float advance(char32_t c, char32_t next = 0) const;
    // The quad of `c` drawn with its pen at (x, baseline 0); false for blank characters.
    bool quad(char32_t c, float x, GlyphQuad& out) const;

private:
    friend class Font;
    struct Glyph {
        std::uint16_t x0, y0, x1, y1;  // atlas box, rows top-down as packed
        float xoff, yoff, xoff2, yoff2, advance;
    };
    const Glyph* find(char32_t c) const;
    int pixelSize_ = 0;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    float scale_ = 1;
    std::map<char32_t, Glyph> glyphs_;
    TexturePtr texture_;
    const void* info_ = nullptr;  // the font's stbtt_fontinfo, for kerning
};

class Font {
public:
    ~Font();
    // Loads a font file; nullptr (logged once per path) when it is missing or unreadable.
    static std::shared_ptr<Font> load(const std::string& path);
    // The font of the current font path (loaded once), or nullptr.
    static std::shared_ptr<Font> defaultFont();
    // The atlas for a pixel size, limited to 4..256.
    const FontAtlas* atlas(int pixelSize);

private:
    Font() = default;
    std::vector<unsigned char> data_;
    std::unique_ptr<struct FontInfoHolder> info_;
    std::map<int, std::unique_ptr<FontAtlas>> atlases_;
};

std::string fontPath();
void setFontPath(std::string path);

}  // namespace engine
