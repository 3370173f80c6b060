/*
 * Answers lookups into a terrain's height samples and texture weights, which lie in flat arrays.
 * Indices outside the grid, arrays that are too short and non-finite samples read as 0, so callers
 * needn't check first. heightAt() blends four samples taken through height() and is the one that
 * scales the result to metres.
 */
#include "engine/physics/terrain_data.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reflection.h"

namespace engine {

void TerrainData::reflect(Fields& f) {
    f("size", size);
    f("heightmapResolution", heightmapResolution);
    f("heights", heights);
    f("alphamapResolution", alphamapResolution);
    f("alphamapLayers", alphamapLayers);
    f("alphamaps", alphamaps);
}

bool TerrainData::hasHeights() const {
    // Both factors are widened before multiplying so a large resolution can't overflow int.
    // Surplus samples are accepted and ignored.
    return heightmapResolution >= 2 &&
           heights.size() >= static_cast<std::size_t>(heightmapResolution) * static_cast<std::size_t>(heightmapResolution);
}

float TerrainData::height(int x, int z) const {
    if (!hasHeights() || x < 0 || z < 0 || x >= heightmapResolution || z >= heightmapResolution) return 0.0f;
    const float h = heights[static_cast<std::size_t>(z) * static_cast<std::size_t>(heightmapResolution) +
                            static_cast<std::size_t>(x)];
    return std::isfinite(h) ? h : 0.0f;
}

float TerrainData::heightAt(float localX, float localZ) const {
    // Written as negated comparisons so that a NaN size is turned away as well as zero or a
    // negative one.
    if (!hasHeights() || !(size.x > 0.0f) || !(size.z > 0.0f)) return 0.0f;
    const float cells = static_cast<float>(heightmapResolution - 1);
    const float fx = std::clamp(localX / size.x, 0.0f, 1.0f) * cells;
    const float fz = std::clamp(localZ / size.z, 0.0f, 1.0f) * cells;
    // Capped at the last cell so that x0 + 1 stays a valid sample. With 5 samples and localX at
    // size.x, fx is 4, x0 becomes 3 and tx is 1, which gives the edge sample exactly.
    const int x0 = std::min(static_cast<int>(fx), heightmapResolution - 2);
    const int z0 = std::min(static_cast<int>(fz), heightmapResolution - 2);
    const float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
    const float a = height(x0, z0) + (height(x0 + 1, z0) - height(x0, z0)) * tx;
    const float b = height(x0, z0 + 1) + (height(x0 + 1, z0 + 1) - height(x0, z0 + 1)) * tx;
    return (a + (b - a) * tz) * size.y;
}

float TerrainData::textureWeight(int x, int z, int layer) const {
    if (alphamapResolution <= 0 || alphamapLayers <= 0) return 0.0f;
    if (x < 0 || z < 0 || layer < 0 || x >= alphamapResolution || z >= alphamapResolution || layer >= alphamapLayers)
        return 0.0f;
    // With resolution 4 and 3 layers, cell (1, 2), layer 2 is at (2 * 4 + 1) * 3 + 2 = 29.
    const std::size_t i = (static_cast<std::size_t>(z) * static_cast<std::size_t>(alphamapResolution) +
                           static_cast<std::size_t>(x)) * static_cast<std::size_t>(alphamapLayers) +
                          static_cast<std::size_t>(layer);
    return i < alphamaps.size() && std::isfinite(alphamaps[i]) ? alphamaps[i] : 0.0f;
}

glm::vec2 TerrainData::alphamapCellSize() const {
    if (alphamapResolution <= 0) return glm::vec2(0.0f);
    // Weights fill whole cells, so this divides by the resolution, whereas heights sit on cell
    // corners and divide by resolution - 1: 4 weight cells and 5 height samples both give 25 m
    // steps over 100 m.
    return {size.x / static_cast<float>(alphamapResolution), size.z / static_cast<float>(alphamapResolution)};
}

}  // namespace engine
