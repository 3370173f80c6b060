/*
 * Computes seamless ground textures and tiling noise from integer hashes, without image files or
 * random state, so equal inputs repeat the same result. The noise and cell functions sample a
 * lattice that wraps at the tile's edge, and the surface functions combine them into a linear
 * colour at (u, v). generateSurfaceTexture evaluates one surface for every texel, scales the
 * channels to a common average and only then encodes them as sRGB.
 */
#include "engine/render/surface_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include <glm/glm.hpp>


namespace engine {

namespace {

// Unsigned arithmetic wraps by definition, so negative coordinates and large products are well
// defined. Changing any constant here changes every generated surface.
std::uint32_t hash3(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Keeps the top 24 bits, which a float holds exactly, so the largest result is 16777215 / 16777216
// and never reaches 1.
float unit(std::uint32_t h) { return static_cast<float>(h >> 8) * (1.0f / 16777216.0f); }

// Linear 0.5 encodes to about 0.735, stored as 188. Values outside 0 to 1 are clamped first, so
// the byte cannot overflow.
std::uint8_t encodeSrgb(float linear) {
    const float c = std::clamp(linear, 0.0f, 1.0f);
    const float s = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    return static_cast<std::uint8_t>(std::lround(s * 255.0f));
}

// The % operator keeps the sign of a negative index, hence the second step: for -1 with period 4
// it gives -1, then 3.
int wrap(int i, int period) { return ((i % period) + period) % period; }

// Value noise on a lattice of `period` cells across the tile, so it repeats
// exactly where the tile does. (u, v) in [0, 1).
float tileNoise(float u, float v, int period, std::uint32_t seed) {
    const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    // These weights have zero slope at both ends, so no creases show along the lattice lines.
    const float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
    auto at = [&](int cx, int cy) { return unit(hash3(wrap(cx, period), wrap(cy, period), seed)); };
    const float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Octaves of tile noise from `period` up, in about [-0.5, 0.5].
float tileFbm(float u, float v, int period, int octaves, std::uint32_t seed) {
    float sum = 0.0f, amplitude = 0.5f, norm = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        // Doubling the period keeps it a whole number, so every octave still tiles: 4, 8, 16 and
        // so on. The seed offset stops the octaves from sharing lattice values.
        sum += (tileNoise(u, v, period << o, seed + static_cast<std::uint32_t>(o) * 101u) - 0.5f) * amplitude;
        norm += amplitude;
        amplitude *= 0.5f;
    }
    // Dividing by the summed amplitudes, 0.875 for three octaves, keeps the range the same
    // whatever the octave count.
    return sum / norm;
}

struct Cell {
    float distance = 1e9f;  // to the nearest feature point, in cells
    float edge = 1e9f;      // second nearest minus nearest: small near a border
    std::uint32_t id = 0;
};

// Jittered-grid cells that repeat with the tile (stones, aggregate).
Cell tileCells(float u, float v, int period, std::uint32_t seed) {
    const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    Cell c;
    float second = 1e9f;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int cx = ix + dx, cy = iy + dy;
            // The hash uses the wrapped cell but the point below uses the unwrapped one. With
            // period 4, cell -1 looks like cell 3 yet lies just left of the tile, so distances
            // stay right across the seam.
            const std::uint32_t h = hash3(wrap(cx, period), wrap(cy, period), seed);
            // The offset stays between 0.15 and 0.85 of the cell, so points in neighbouring cells
            // are at least 0.3 apart.
            const float px = static_cast<float>(cx) + 0.15f + 0.7f * unit(h);
            const float py = static_cast<float>(cy) + 0.15f + 0.7f * unit(h * 747796405u + 2891336453u);
            const float d = std::hypot(x - px, y - py);
            if (d < c.distance) {
                // The old nearest becomes the runner-up. Distances 0.6, 0.4, 0.5 in turn end with
                // nearest 0.4, second 0.5 and edge 0.1.
                second = c.distance;
                c.distance = d;
                c.id = h;
            } else if (d < second) {
                second = d;
            }
        }
    c.edge = second - c.distance;
    return c;
}

using Shader = std::function<glm::vec3(float u, float v)>;

glm::vec3 asphalt(float u, float v) {
    const float wear = tileFbm(u, v, 4, 4, 11) * 0.35f;
    const Cell stone = tileCells(u, v, 96, 12);
    // One id covers the whole stone, so its tone is uniform; multiplying the id by other constants
    // below draws further values for the same stone.
    float chip = 0.42f + 0.3f * unit(stone.id);
    if (unit(stone.id * 2654435761u) > 0.94f) chip = 0.95f;  // a bright quartz chip here and there
    const float binder = 0.3f;
    // Below an edge of 0.08 only binder shows, and the stone's own tone is reached at about 0.25.
    const float inStone = std::clamp((stone.edge - 0.08f) * 6.0f, 0.0f, 1.0f);
    const float grain = (unit(hash3(static_cast<int>(u * 4096.0f), static_cast<int>(v * 4096.0f), 13)) - 0.5f) * 0.08f;
    const float b = (binder + (chip - binder) * inStone) * (1.0f + wear) + grain;
    const float tint = (unit(stone.id * 40503u) - 0.5f) * 0.06f;
    return glm::vec3(b * (1.0f + tint), b, b * (1.0f - tint));
}

glm::vec3 concrete(float u, float v) {
    // One slab per tile: a sawn joint along two edges, stains and fine pores.
    const float stain = tileFbm(u, v, 3, 5, 21) * 0.25f;
    const float pores = (tileNoise(u, v, 128, 22) - 0.5f) * 0.12f;
    float b = 0.5f * (1.0f + stain) + pores;
    const float ju = std::min(u, 1.0f - u), jv = std::min(v, 1.0f - v);
    // Distance to the nearest tile border. At 256 texels the centres lie at 0.002, 0.006 and
    // 0.010, so two dark texels and one dimmer one line each side, and adjoining tiles complete
    // the joint.
    const float joint = std::min(ju, jv);
    if (joint < 0.006f) b *= 0.35f;
    else if (joint < 0.012f) b *= 0.8f;
    return glm::vec3(b * 1.01f, b, b * 0.98f);
}

glm::vec3 grass(float u, float v) {
    const float patch = tileFbm(u, v, 4, 4, 31);                    // dry and lush patches
    const float tufts = tileFbm(u, v, 32, 3, 32);                   // clumps
    const float blades = tileNoise(u * 1.0f, v * 1.0f, 256, 33) - 0.5f;  // single blades
    const float b = 0.5f * (1.0f + tufts * 0.5f + blades * 0.35f);
    // A patch value of 0 gives 0.15, and anything below about -0.094 is fully lush. Dryness then
    // raises red and lowers blue, which yellows the grass.
    const float dry = std::clamp(patch * 1.6f + 0.15f, 0.0f, 1.0f);
    return glm::vec3(b * (1.0f + 0.45f * dry), b * (1.0f + 0.05f * dry), b * (1.0f - 0.35f * dry));
}

glm::vec3 gravel(float u, float v) {
    const Cell stone = tileCells(u, v, 40, 41);
    const float tone = 0.35f + 0.4f * unit(stone.id);
    const float round = std::clamp(1.0f - stone.distance * 1.2f, 0.0f, 1.0f);  // lit tops, darker flanks
    const float gap = std::clamp(stone.edge * 5.0f, 0.0f, 1.0f);
    // At a stone's border gap is 0 and the base is the dark 0.15; from an edge of 0.2 inwards the
    // stone's tone takes over.
    const float b = (0.15f + (tone * (0.75f + 0.5f * round) - 0.15f) * gap) + tileFbm(u, v, 4, 3, 42) * 0.12f;
    const float tint = (unit(stone.id * 2246822519u) - 0.5f) * 0.16f;
    return glm::vec3(b * (1.0f + tint), b, b * (1.0f - tint * 0.8f));
}

glm::vec3 sand(float u, float v) {
    // The drift both shades the sand and bends the ripples below. It tiles itself, so the bent
    // ripples still meet at the seam.
    const float drift = tileFbm(u, v, 4, 3, 51);
    // Wind ripples: a wavy stripe pattern with a whole number of waves per tile.
    const float ripple = std::sin(6.2831853f * (v * 14.0f + drift * 1.4f + 0.5f * tileFbm(u, v, 2, 2, 52)));
    const float grain = (unit(hash3(static_cast<int>(u * 1024.0f), static_cast<int>(v * 1024.0f), 53)) - 0.5f) * 0.14f;
    const float b = 0.5f * (1.0f + drift * 0.25f + ripple * 0.07f) + grain;
    return glm::vec3(b, b, b * 0.97f);
}

glm::vec3 dirt(float u, float v) {
    const float clods = tileFbm(u, v, 6, 5, 61);
    const Cell pebble = tileCells(u, v, 48, 62);
    float b = 0.5f * (1.0f + clods * 0.6f);
    // Roughly 22 cells in 100 hold a pebble, drawn as a disc of radius 0.3 cells. The blend lifts
    // 0.5 to 0.6 while keeping some of the soil's variation.
    if (unit(pebble.id) > 0.78f && pebble.distance < 0.3f) b = b * 0.6f + 0.3f;
    b += (tileNoise(u, v, 256, 63) - 0.5f) * 0.1f;
    // Only negative clod values count as wet: -0.25 gives 0.5, which warms the colour by adding
    // red and taking away blue.
    const float wet = std::clamp(-clods * 2.0f, 0.0f, 1.0f);
    return glm::vec3(b * (1.0f + 0.08f * wet), b, b * (1.0f - 0.1f * wet));
}

const std::vector<std::pair<std::string, Shader>>& surfaces() {
    static const std::vector<std::pair<std::string, Shader>> list{
        {"asphalt", asphalt}, {"concrete", concrete}, {"grass", grass}, {"gravel", gravel}, {"sand", sand}, {"dirt", dirt},
    };
    return list;
}

}  // namespace

// Names come from the same table the generator searches, so a surface added there is listed here
// too.
const std::vector<std::string>& generatedSurfaceNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& [name, shader] : surfaces()) n.push_back(name);
        return n;
    }();
    return names;
}

std::vector<std::uint8_t> tilingNoise(int size, int cells, int octaves, std::uint32_t seed) {
    size = std::clamp(size, 1, 2048);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(size), v = static_cast<float>(y) / static_cast<float>(size);
            // The noise is centred on 0, so it is shifted to the middle of the byte range: 0 is
            // stored as 128.
            const float n = 0.5f + tileFbm(u, v, std::max(1, cells), std::max(1, octaves), seed);
            out[static_cast<std::size_t>(y * size + x)] = static_cast<std::uint8_t>(std::lround(std::clamp(n, 0.0f, 1.0f) * 255.0f));
        }
    return out;
}

TexturePtr generateSurfaceTexture(const std::string& surface, int size) {
    const auto it = std::find_if(surfaces().begin(), surfaces().end(), [&](const auto& s) { return s.first == surface; });
    if (it == surfaces().end()) return nullptr;
    size = std::clamp(size, 4, 2048);
    // The whole image is held in linear form first, because the gain depends on the average of all
    // texels.
    std::vector<glm::vec3> linear(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    glm::dvec3 sum(0.0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples texel centres, so a size of 4 gives 0.125, 0.375, 0.625 and 0.875, all
            // inside the tile.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            // Negative values are cut before summing, so the mean describes the colours actually
            // kept.
            const glm::vec3 c = glm::max(it->second(u, v), glm::vec3(0.0f));
            linear[static_cast<std::size_t>(y * size + x)] = c;
            sum += glm::dvec3(c);
        }
    // Each channel averages one half, so the material's colour is kept on average.
    const glm::dvec3 mean = sum / static_cast<double>(linear.size());
    // A channel averaging 0.4 gets a gain of 1.25. The lower limit avoids dividing by zero when a
    // channel is black throughout.
    const glm::vec3 gain = glm::vec3(0.5 / glm::max(mean, glm::dvec3(1e-6)));
    auto t = std::make_shared<Texture>();
    t->name = std::string(kGeneratedTexturePrefix) + surface;
    t->width = t->height = size;
    t->pixels.resize(linear.size() * 4);
    for (std::size_t i = 0; i < linear.size(); ++i) {
        const glm::vec3 c = linear[i] * gain;
        for (int k = 0; k < 3; ++k) t->pixels[i * 4 + static_cast<std::size_t>(k)] = encodeSrgb(c[k]);
        t->pixels[i * 4 + 3] = 255;
    }
    return t;
}

}  // namespace engine
