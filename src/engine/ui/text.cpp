/*
 * Draws a label as one textured quad per glyph. populate() picks a font atlas for the size on
 * screen, lets layoutText() place the glyphs in the rectangle's units and hands the quads to the
 * mesh builder in a single colour.
 */
#include "engine/ui/text.h"

#include <cmath>

#include "engine/ui/ui_mesh_builder.h"

namespace engine {

TextStyle Text::style() const {
    TextStyle s;
    s.fontSize = fontSize;
    s.horizontal = horizontalAlign;
    s.vertical = verticalAlign;
    s.wrap = wrap;
    s.lineSpacing = lineSpacing;
    return s;
}

void Text::populate(UiMeshBuilder& out, const Rect& rect) {
    // The negated comparison also turns away a NaN size.
    if (text.empty() || !(fontSize > 0.0f) || !std::isfinite(fontSize)) return;
    auto font = Font::defaultFont();
    if (!font) return;
    // Rasterise at the size the text appears on screen, so it stays sharp when scaled.
    const float pixels = fontSize * out.pixelsPerUnit(rect.center());
    // Size 14 at 2 pixels per unit asks for a 28 pixel atlas. Requests stop at 256; layoutText()
    // scales by the atlas's own pixel size, so larger text still gets its full size.
    const FontAtlas* atlas = font->atlas(static_cast<int>(std::lround(std::min(pixels, 256.0f))));
    if (!atlas || !atlas->texture()) return;
    const TextLayout layout = layoutText(*atlas, text, rect, style());
    const glm::vec4 c = drawColor().toVec4();
    const Texture* tex = atlas->texture().get();
    for (const GlyphQuad& g : layout.glyphs) {
        // Corners run lower left, upper left, upper right, lower right.
        UiVertex a{{g.min.x, g.min.y}, {g.uvMin.x, g.uvMin.y}, c};
        UiVertex b{{g.min.x, g.max.y}, {g.uvMin.x, g.uvMax.y}, c};
        UiVertex d{{g.max.x, g.max.y}, {g.uvMax.x, g.uvMax.y}, c};
        UiVertex e{{g.max.x, g.min.y}, {g.uvMax.x, g.uvMin.y}, c};
        out.quad(tex, a, b, d, e);
    }
}

void Text::reflect(Fields& f) {
    Graphic::reflect(f);
    f("text", text);
    f("fontSize", fontSize);
    f("horizontalAlign", horizontalAlign);
    f("verticalAlign", verticalAlign);
    f("wrap", wrap);
    f("lineSpacing", lineSpacing);
}

}  // namespace engine
