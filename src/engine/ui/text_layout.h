#pragma once
// Placing the glyphs of a text inside a rectangle: lines broken at newlines
// and, with wrapping, at spaces (a word longer than the line breaks between
// characters); each line aligned left, centred or right; the block aligned to
// the top, middle or bottom. Text that does not fit overflows the rectangle.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/rect.h"
#include "engine/ui/font.h"

namespace engine {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };
std::span<const char* const> enumNames(HorizontalAlign);
std::span<const char* const> enumNames(VerticalAlign);

struct TextStyle {
    float fontSize = 14.0f;  // line height of the font in rectangle units
    HorizontalAlign horizontal = HorizontalAlign::Left;
    VerticalAlign vertical = VerticalAlign::Top;
    bool wrap = true;
    float lineSpacing = 1.0f;  // multiple of the font's line height
};

struct TextLayout {
    std::vector<GlyphQuad> glyphs;  // in rectangle units
    std::vector<float> lineWidths;
    Rect bounds;                    // around the pen extents of all lines
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view text);

// Lays out `text` in `rect` with the metrics of `atlas`, scaled so that the
// atlas's pixel size equals style.fontSize units.
TextLayout layoutText(const FontAtlas& atlas, std::string_view text, const Rect& rect, const TextStyle& style);

}  // namespace engine
