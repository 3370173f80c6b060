// The ground textures drawn by code: every surface keeps its material's colour
// on average, tiles without a seam, comes out the same each time, and is what
// a "generated:" texture field names.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/render/light.h"
#include "engine/render/surface_textures.h"
#include "engine/render/texture.h"

using namespace engine;

namespace {

// Measures generated ground textures in linear light and checks their average, their variation and
// their edges, then that a name gives the same pixels again, that texture fields find them, and
// that the tiling noise wraps. linearAt turns one 8-bit sRGB channel, four to a texel, into a
// linear value; columnStep and rowStep average its differences over the three colour channels and
// leave alpha out. Seams are judged against a step in the middle of the same tile, since a coarse
// surface has large steps everywhere.
float linearAt(const Texture& t, int x, int y, int channel) {
    return srgbToLinear(static_cast<float>(t.pixels[static_cast<std::size_t>((y * t.width + x) * 4 + channel)]) / 255.0f);
}

// Mean absolute step in linear brightness between column a and column b.
float columnStep(const Texture& t, int a, int b) {
    double sum = 0.0;
    for (int y = 0; y < t.height; ++y)
        for (int c = 0; c < 3; ++c) sum += std::fabs(linearAt(t, a, y, c) - linearAt(t, b, y, c));
    // Dividing by rows times channels makes the result independent of the size: 128 rows give 384
    // differences.
    return static_cast<float>(sum / (t.height * 3));
}

// The same measure with the axes swapped: a and b are rows and the mean runs along the width.
float rowStep(const Texture& t, int a, int b) {
    double sum = 0.0;
    for (int x = 0; x < t.width; ++x)
        for (int c = 0; c < 3; ++c) sum += std::fabs(linearAt(t, x, a, c) - linearAt(t, x, b, c));
    return static_cast<float>(sum / (t.width * 3));
}

TEST(SurfaceTextures, EverySurfaceAveragesOneHalfTilesWithoutASeamAndVaries) {
    ASSERT_GE(generatedSurfaceNames().size(), 6u);
    for (const std::string& name : generatedSurfaceNames()) {
        SCOPED_TRACE(name);
        const TexturePtr t = generateSurfaceTexture(name, 128);
        ASSERT_TRUE(t);
        ASSERT_TRUE(t->valid());
        EXPECT_EQ(t->width, 128);
        EXPECT_TRUE(t->repeat);
        double mean[3] = {0, 0, 0}, spread = 0.0;
        for (int y = 0; y < t->height; ++y)
            for (int x = 0; x < t->width; ++x)
                for (int c = 0; c < 3; ++c) mean[c] += linearAt(*t, x, y, c);
        for (double& m : mean) m /= t->width * t->height;
        // A uniform mid grey would pass the check of the mean, so the average distance from it is
        // measured too, on the green channel.
        for (int y = 0; y < t->height; ++y)
            for (int x = 0; x < t->width; ++x) spread += std::fabs(linearAt(*t, x, y, 1) - mean[1]);
        spread /= t->width * t->height;
        // Twice the texel times the colour keeps the colour on average (a little
        // is lost where bright grains clip at white).
        for (double m : mean) EXPECT_NEAR(m, 0.5, 0.04);
        EXPECT_GT(spread, 0.02) << "a flat texture adds nothing";
        // Across the wrap the step is like any step inside the tile.
        const float inside = 0.5f * (columnStep(*t, 63, 64) + rowStep(*t, 63, 64));
        // Columns 127 and 0 become neighbours when the tile repeats. With an inside step of 0.02
        // the limit is 2.5 * 0.02 + 0.01 = 0.06; the added 0.01 leaves room for surfaces so smooth
        // that the inside step is close to zero.
        EXPECT_LT(columnStep(*t, 127, 0), 2.5f * inside + 0.01f);
        EXPECT_LT(rowStep(*t, 127, 0), 2.5f * inside + 0.01f);
    }
}

TEST(SurfaceTextures, TheSameNameGivesTheSamePixelsAndAnUnknownOneNone) {
    const TexturePtr a = generateSurfaceTexture("gravel", 64), b = generateSurfaceTexture("gravel", 64);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->pixels, b->pixels);
    // Without this, a generator that ignored the name would pass.
    EXPECT_NE(a->pixels, generateSurfaceTexture("sand", 64)->pixels);
    EXPECT_EQ(generateSurfaceTexture("lava"), nullptr);
}

TEST(SurfaceTextures, TextureFieldsNameThemAndShareOneCopy) {
    // Starts from an empty cache, so the first read has to make the texture and the second has to
    // find it.
    clearTextureCache();
    ReadContext ctx("test");
    TexturePtr first, second;
    FieldTraits<TexturePtr>::read(first, Json("generated:asphalt"), ctx);
    FieldTraits<TexturePtr>::read(second, Json("generated:asphalt"), ctx);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->name, "generated:asphalt");
    // Writing gives back the name and not the pixels, so a saved field reads as the same texture
    // again.
    EXPECT_EQ(FieldTraits<TexturePtr>::write(first), Json("generated:asphalt"));

    LogCapture log;
    TexturePtr missing;
    ReadContext bad("scene.json");
    FieldTraits<TexturePtr>::read(missing, Json("generated:lava"), bad);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(log.contains(LogLevel::Error, "no generated texture \"lava\""));
    clearTextureCache();
}

TEST(SurfaceTextures, TilingNoiseWrapsAndStaysInRange) {
    const auto n = tilingNoise(64, 4, 3, 9);
    ASSERT_EQ(n.size(), 64u * 64u);
    // Starting each bound at the opposite end lets the first value replace both.
    int lo = 255, hi = 0;
    for (auto v : n) {
        lo = std::min<int>(lo, v);
        hi = std::max<int>(hi, v);
    }
    EXPECT_GT(hi - lo, 60) << "noise with no contrast";
    double wrap = 0.0, inside = 0.0;
    for (int y = 0; y < 64; ++y) {
        wrap += std::abs(n[static_cast<std::size_t>(y * 64 + 63)] - n[static_cast<std::size_t>(y * 64)]);
        inside += std::abs(n[static_cast<std::size_t>(y * 64 + 31)] - n[static_cast<std::size_t>(y * 64 + 32)]);
    }
    // Both sums run over 64 rows, so the 64.0 allows one unit of difference per row on top of the
    // inside steps.
    EXPECT_LT(wrap, 2.5 * inside + 64.0);
}

}  // namespace
