/*
 * Turns UTF-8 text into placed glyph quads. decodeUtf8() yields code points, breakLines() cuts
 * them into index ranges measured in atlas pixels, and layoutText() aligns each range and scales
 * its quads to rectangle units. The wrap width is divided by that same scale first, so that
 * breaking and measuring share one unit.
 */
#include "engine/ui/text_layout.h"

#include <array>
#include <cmath>

namespace engine {

std::span<const char* const> enumNames(HorizontalAlign) {
    static constexpr std::array<const char*, 3> names{"Left", "Center", "Right"};
    return names;
}
std::span<const char* const> enumNames(VerticalAlign) {
    static constexpr std::array<const char*, 3> names{"Top", "Middle", "Bottom"};
    return names;
}

// The lead byte gives the length and the top bits, and each following byte adds six more: E2 82 AC
// becomes 2, then 0x82, then 0x20AC. A bad sequence costs one U+FFFD and one byte, so decoding
// resumes at the very next byte; E2 82 at the end of the text gives two.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto cb = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cb >> 6) != 2) ok = false;
            else c = (c << 6) | (cb & 0x3Fu);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

namespace {

struct Line {
    std::size_t begin, end;  // into the code points, end exclusive
    float width;
};

// The last character gets 0 as its neighbour, so no pair spacing reaches across a line's end.
float spanWidth(const FontAtlas& atlas, const std::u32string& t, std::size_t begin, std::size_t end) {
    float w = 0.0f;
    for (std::size_t i = begin; i < end; ++i) w += atlas.advance(t[i], i + 1 < end ? t[i + 1] : 0);
    return w;
}

// Greedy breaking in atlas pixels; `maxWidth` <= 0 means no wrapping.
std::vector<Line> breakLines(const FontAtlas& atlas, const std::u32string& t, float maxWidth) {
    std::vector<Line> lines;
    std::size_t lineStart = 0;
    // The test includes t.size() so that empty text gives one empty line and a trailing newline
    // opens another: "a\n" makes two lines.
    while (lineStart <= t.size()) {
        std::size_t hardEnd = t.find(U'\n', lineStart);
        if (hardEnd == std::u32string::npos) hardEnd = t.size();
        std::size_t start = lineStart;
        while (true) {
            if (maxWidth <= 0.0f || spanWidth(atlas, t, start, hardEnd) <= maxWidth) {
                lines.push_back({start, hardEnd, spanWidth(atlas, t, start, hardEnd)});
                break;
            }
            // Longest prefix that fits, preferring to end at a space.
            float w = 0.0f;
            std::size_t fit = start, lastSpace = std::u32string::npos;
            // The fit test takes the character's advance without a neighbour, as if it ended the
            // line, while the running width uses the advance with the next one.
            while (fit < hardEnd && w + atlas.advance(t[fit]) <= maxWidth) {
                if (t[fit] == U' ') lastSpace = fit;
                w += atlas.advance(t[fit], fit + 1 < hardEnd ? t[fit + 1] : 0);
                ++fit;
            }
            // A space that no longer fits can still end the line, because it is not part of it.
            // With characters 10 wide and a limit of 25, "ab cd" stops at the space and gives "ab"
            // and "cd".
            if (fit < hardEnd && t[fit] == U' ') lastSpace = fit;
            // A space at the very start is no break point, as it would leave an empty line. start
            // + 1 takes at least one character even when none fits, without which the loop would
            // never advance.
            std::size_t end = lastSpace != std::u32string::npos && lastSpace > start ? lastSpace : std::max(fit, start + 1);
            lines.push_back({start, end, spanWidth(atlas, t, start, end)});
            start = end;
            while (start < hardEnd && t[start] == U' ') ++start;  // the break eats its spaces
            // If only spaces were left, they add no further line.
            if (start >= hardEnd) break;
        }
        lineStart = hardEnd + 1;
    }
    return lines;
}

}  // namespace

TextLayout layoutText(const FontAtlas& atlas, std::string_view text, const Rect& rect, const TextStyle& style) {
    TextLayout out;
    const float px = static_cast<float>(atlas.pixelSize());
    if (!(style.fontSize > 0.0f) || !std::isfinite(style.fontSize) || px <= 0.0f) return out;
    // With font size 14 and a 28 pixel atlas the scale is 0.5, so a rectangle 100 wide wraps at
    // 200 atlas pixels.
    const float s = style.fontSize / px;  // units per atlas pixel
    const std::u32string t = decodeUtf8(text);
    const float maxWidth = style.wrap && rect.size.x > 0.0f ? rect.size.x / s : 0.0f;
    const std::vector<Line> lines = breakLines(atlas, t, maxWidth);
    const float spacing = std::isfinite(style.lineSpacing) ? style.lineSpacing : 1.0f;
    const float lineHeight = atlas.lineHeight() * spacing * s;
    // Line spacing counts only between lines: three lines of height 20 at spacing 1.5 take 20 + 2
    // * 30 = 80.
    const float blockHeight = atlas.lineHeight() * s + lineHeight * static_cast<float>(lines.size() > 0 ? lines.size() - 1 : 0);
    float top = rect.max().y;
    if (style.vertical == VerticalAlign::Middle) top = rect.center().y + blockHeight * 0.5f;
    else if (style.vertical == VerticalAlign::Bottom) top = rect.min.y + blockHeight;

    // Reversed infinities let the first line set both corners.
    glm::vec2 lo(INFINITY), hi(-INFINITY);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        const float width = line.width * s;
        float x = rect.min.x;
        if (style.horizontal == HorizontalAlign::Center) x = rect.center().x - width * 0.5f;
        else if (style.horizontal == HorizontalAlign::Right) x = rect.max().x - width;
        // y points up, so later lines subtract more from the top.
        const float baseline = top - atlas.ascent() * s - lineHeight * static_cast<float>(li);
        out.lineWidths.push_back(width);
        lo = glm::min(lo, glm::vec2(x, baseline + atlas.descent() * s));
        hi = glm::max(hi, glm::vec2(x + width, baseline + atlas.ascent() * s));
        float pen = 0.0f;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            GlyphQuad q;
            if (atlas.quad(t[i], pen, q)) {
                q.min = glm::vec2(x, baseline) + q.min * s;
                q.max = glm::vec2(x, baseline) + q.max * s;
                out.glyphs.push_back(q);
            }
            // The pen moves even when quad() gives no glyph, and by the same advances as
            // spanWidth(), so the drawn line matches the width used to align it.
            pen += atlas.advance(t[i], i + 1 < line.end ? t[i + 1] : 0);
        }
    }
    out.bounds = lines.empty() ? Rect(rect.min, glm::vec2(0.0f)) : Rect(lo, hi - lo);
    return out;
}

}  // namespace engine
