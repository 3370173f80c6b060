// Text layout with the UI font: alignment, wrapping, and malformed text.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/ui/font.h"
#include "engine/ui/text_layout.h"

using namespace engine;

namespace {

// Checks how layoutText places and wraps text at font size 32 and how broken UTF-8 is decoded. The
// fixture takes an atlas from the default font; the tests send text, alignment and a rectangle
// through one helper and read back line widths, bounds and glyphs. The last test stands apart from
// the fixture and counts the errors logged for a font path that does not exist.
class UiTextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip or a failed ASSERT in SetUp keeps the test body from running, so the bodies can
        // use atlas without a null check.
        if (!std::filesystem::exists(fontPath())) GTEST_SKIP() << "no UI font at " << fontPath();
        font = Font::defaultFont();
        ASSERT_TRUE(font);
        atlas = font->atlas(32);
        ASSERT_TRUE(atlas && atlas->texture());
    }
    TextLayout lay(const char* text, HorizontalAlign h, VerticalAlign v, bool wrap = true, Rect r = Rect(0, 0, 400, 200)) {
        TextStyle s;
        s.fontSize = 32;
        s.horizontal = h;
        s.vertical = v;
        s.wrap = wrap;
        return layoutText(*atlas, text, r, s);
    }
    // Held for the whole test, because atlas is a bare pointer obtained from this font and owns
    // nothing.
    std::shared_ptr<Font> font;
    const FontAtlas* atlas = nullptr;
};

TEST_F(UiTextLayout, LinesAlignInsideTheRectangle) {
    struct Case {
        HorizontalAlign h;
        VerticalAlign v;
    } cases[] = {{HorizontalAlign::Left, VerticalAlign::Top},      {HorizontalAlign::Center, VerticalAlign::Middle},
                 {HorizontalAlign::Right, VerticalAlign::Bottom}};
    for (const auto& c : cases) {
        const TextLayout t = lay("Speed", c.h, c.v);
        ASSERT_EQ(t.lineWidths.size(), 1u);
        const Rect& b = t.bounds;
        if (c.h == HorizontalAlign::Left) {
            EXPECT_NEAR(b.min.x, 0.0f, 1e-3f);
        }
        if (c.h == HorizontalAlign::Center) {
            EXPECT_NEAR(b.center().x, 200.0f, 1e-3f);
        }
        if (c.h == HorizontalAlign::Right) {
            EXPECT_NEAR(b.max().x, 400.0f, 1e-3f);
        }
        // y grows upwards, so text at the top ends at 200 and text at the bottom starts at 0.
        if (c.v == VerticalAlign::Top) {
            EXPECT_NEAR(b.max().y, 200.0f, 1e-3f);
        }
        if (c.v == VerticalAlign::Middle) {
            EXPECT_NEAR(b.center().y, 100.0f, 1.0f);
        }
        if (c.v == VerticalAlign::Bottom) {
            EXPECT_NEAR(b.min.y, 0.0f, 1e-3f);
        }
        EXPECT_EQ(t.glyphs.size(), 5u);
    }
}

TEST_F(UiTextLayout, WrapsAtSpacesAndBreaksLongWords) {
    const Rect narrow(0, 0, 120, 200);
    const TextLayout words = lay("one two three four", HorizontalAlign::Left, VerticalAlign::Top, true, narrow);
    EXPECT_GT(words.lineWidths.size(), 1u);
    for (float w : words.lineWidths) EXPECT_LE(w, 120.0f + 1e-3f);
    const TextLayout unwrapped = lay("one two three four", HorizontalAlign::Left, VerticalAlign::Top, false, narrow);
    EXPECT_EQ(unwrapped.lineWidths.size(), 1u);
    // One line wider than 120 also proves that the wrapped case above really had something to
    // break.
    EXPECT_GT(unwrapped.lineWidths[0], 120.0f);
    // There is no space to break at, so the lines can fit only if the word itself is split.
    const TextLayout longWord = lay("abcdefghijklmnopqrstuvwxyz", HorizontalAlign::Left, VerticalAlign::Top, true, narrow);
    EXPECT_GT(longWord.lineWidths.size(), 2u);
    for (float w : longWord.lineWidths) EXPECT_LE(w, 120.0f + 1e-3f);
    // The rectangle is 400 wide here, so the three lines come from the newlines and not from
    // wrapping.
    const TextLayout lines = lay("R\nN\n1", HorizontalAlign::Left, VerticalAlign::Top);
    EXPECT_EQ(lines.lineWidths.size(), 3u);
}

TEST_F(UiTextLayout, MalformedUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(decodeUtf8("a\xC3\xA9z"), std::u32string(U"a\u00E9z"));
    // FF can never start a sequence, and the final C3 lacks its second byte: one replacement for
    // each.
    EXPECT_EQ(decodeUtf8("\xFF\xC3"), std::u32string(U"\uFFFD\uFFFD"));
    // E2 announces three bytes but two are present; each of them is replaced on its own.
    EXPECT_EQ(decodeUtf8("\xE2\x80"), std::u32string(U"\uFFFD\uFFFD"));
    const TextLayout t = lay("ok \xFF\xFE", HorizontalAlign::Left, VerticalAlign::Top);
    // The four are o, k and one for each bad byte; the space has no glyph.
    EXPECT_EQ(t.glyphs.size(), 4u) << "shown as question marks, nothing skipped";
}

TEST(UiFont, MissingFontIsReportedOnceAndDrawsNothing) {
    LogCapture log;
    EXPECT_FALSE(Font::load("/nonexistent/font.ttf"));
    EXPECT_FALSE(Font::load("/nonexistent/font.ttf"));
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
}

}  // namespace
