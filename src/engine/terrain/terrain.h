#pragma once
// Terrain data: a square height grid over a rectangle of the x-z plane, and a
// square texture weight map (per cell, one weight per texture layer) that
// ground surfaces read. The terrain object's position is the grid's corner at
// (x, z) = (0, 0); the grid spans size.x along x and size.z along z.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace engine {

class TerrainData {
public:
    // Height samples: resolution x resolution, row-major by z then x, each 0..1 of size.y.
    int heightmapResolution() const { return heightRes_; }
    glm::vec3 size() const { return size_; }
    void setSize(const glm::vec3& size);
    void setHeights(int resolution, std::vector<float> normalisedHeights);
    float normalisedHeight(int x, int z) const;  // clamped to the grid
    // World-space height (relative to the terrain object) at a point of the local x-z plane,
    // interpolated between samples; points outside the grid use its border.
    float heightAt(float localX, float localZ) const;
    const std::vector<float>& heights() const { return heights_; }

    // Texture weights: width x width cells, `layers` weights each.
    int alphamapWidth() const { return alphaWidth_; }
    int alphamapHeight() const { return alphaWidth_; }
    int alphamapLayers() const { return layers_; }
    void setAlphamaps(int width, int layers, std::vector<float> weights);
    // The weight of one layer at cell (x, z); 0 outside the map.
    float weight(int x, int z, int layer) const;

    std::uint64_t version() const { return version_; }

private:
    glm::vec3 size_{100.0f, 10.0f, 100.0f};
    int heightRes_ = 2;
    std::vector<float> heights_ = std::vector<float>(4, 0.0f);
    int alphaWidth_ = 0;
    int layers_ = 0;
    std::vector<float> alphamaps_;
    std::uint64_t version_ = 1;
};

using TerrainDataPtr = std::shared_ptr<TerrainData>;

// Named terrain builders for data files: {"generator": "hills", ...}.
using TerrainGenerator = std::function<TerrainDataPtr(const Json& params, ReadContext& ctx)>;
void registerTerrainGenerator(const std::string& name, TerrainGenerator generator);

// Terrain fields read {"generator": name, ...} or inline data:
// {"size": [x, y, z], "heights": [[row z=0 ...], ...], "alphamaps": {"width": w, "layers": l, "weights": [...]}}.
template <>
struct FieldTraits<TerrainDataPtr> {
    static void read(TerrainDataPtr& v, const Json& j, ReadContext& ctx);
    static Json write(const TerrainDataPtr& v);
};

class Terrain : public Component {
    SANDBOX_COMPONENT(Terrain)
public:
    TerrainDataPtr terrainData;
    // Height of the terrain surface under a world point (world y).
    float sampleHeight(const glm::vec3& worldPosition) const;
    void reflect(Fields& f) override { f("terrainData", terrainData); }
};

}  // namespace engine
