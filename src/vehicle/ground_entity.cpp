/*
 * Answers which ground configuration applies at a world position on a terrain.
 * CacheDominantTextures reduces the texture weights to one layer per cell, and onCreate indexes
 * the configurations by layer. GetGroundConfig relies on both: it turns the position into a cell,
 * the cell into a layer and the layer into a configuration. A position without a cell, or a layer
 * without an entry, gets the default.
 */
#include "vehicle/ground_entity.h"

#include <cmath>

#include "engine/core/log.h"

namespace vehicle {

void TerrainGroundEntity::onCreate() {
    for (const auto& entry : GroundConfigs) {
        // The first entry for a texture wins; later duplicates are logged and dropped.
        if (GroundConfigsDictionary.count(entry.TextureIndex)) {
            engine::log::error(engine::str("[TerrainGroundDetection.GroundConfigs] The value [",
                                           static_cast<int>(entry.TextureIndex), "] is already in the dictionary"));
            continue;
        }
        GroundConfigsDictionary[entry.TextureIndex] = entry.GroundConfig;
    }
    Terrain = engine::Handle<engine::Terrain>(object().getComponent<engine::Terrain>());
    TerrainData = Terrain ? Terrain->terrainData : nullptr;
    // The position is read once, so lookups assume that the terrain does not move afterwards.
    TerrainPos = transform().position();
}

GroundConfig* TerrainGroundEntity::GetGroundConfig(const glm::vec3& position) {
    const int width = TerrainData ? TerrainData->alphamapResolution : 0;
    // Points off the terrain (or a table never prepared) have no cell: the
    // terrain's default answers there instead of a read outside the table.
    if (width <= 0 || !(StepX > 0) || !(StepZ > 0)) return DefaultConfig.get();
    // With the terrain at x = 100 and 2 metres per cell, a position at 107 gives 3.5 and so cell
    // 3.
    const float fx = (position.x - TerrainPos.x) / StepX;
    const float fz = (position.z - TerrainPos.z) / StepZ;
    // This must come before the casts, because converting a non-finite float to an integer is
    // undefined.
    if (!std::isfinite(fx) || !std::isfinite(fz)) return DefaultConfig.get();
    const auto ix = static_cast<long long>(fx), iz = static_cast<long long>(fz);  // toward zero
    if (ix < 0 || iz < 0 || ix >= width || iz >= width) return DefaultConfig.get();
    // Cells along z are adjacent, matching the order CacheDominantTextures writes: with width 512,
    // ix 3 and iz 5 give 1541.
    const long long index = iz + static_cast<long long>(width) * ix;
    // The stored table can be smaller than the current weight map, for instance when the
    // resolution was raised after caching.
    if (index >= static_cast<long long>(DominateTextures.size())) return DefaultConfig.get();
    auto it = GroundConfigsDictionary.find(DominateTextures[static_cast<std::size_t>(index)]);
    return it == GroundConfigsDictionary.end() ? DefaultConfig.get() : it->second.get();
}

bool TerrainGroundEntity::CacheDominantTextures() {
    // The component is fetched directly, so this works even if onCreate has not filled the Terrain
    // handle.
    auto* terrain = object().getComponent<engine::Terrain>();
    if (!terrain || !terrain->terrainData) {
        engine::log::error(engine::str("[", object().name(), "] TerrainGroundEntity without terrain data"));
        return false;
    }
    const engine::TerrainData& data = *terrain->terrainData;
    const int w = data.alphamapResolution;
    if (w <= 0) {
        engine::log::error(engine::str("[", object().name(), "] terrain without texture weights"));
        return false;
    }
    // Weight maps are square: as many cells along z as along x.
    StepX = data.size.x / static_cast<float>(w);
    StepZ = data.size.z / static_cast<float>(w);
    DominateTextures.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(w), 0);
    for (int ix = 0; ix < w; ++ix) {
        for (int iz = 0; iz < w; ++iz) {
            // A cell with no positive weight keeps layer 0.
            int best = 0;
            float bestWeight = 0.0f;
            // Layers from 256 up are ignored because the table stores each index in one byte.
            for (int layer = 0; layer < data.alphamapLayers && layer < 256; ++layer) {
                const float weight = data.textureWeight(ix, iz, layer);
                if (weight > bestWeight) {  // strictly larger: the lowest layer wins ties
                    bestWeight = weight;
                    best = layer;
                }
            }
            DominateTextures[static_cast<std::size_t>(iz + w * ix)] = static_cast<std::uint8_t>(best);
        }
    }
    engine::log::info("Dominant textures cached");
    return true;
}

}  // namespace vehicle
