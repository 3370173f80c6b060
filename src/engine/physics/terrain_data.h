#pragma once
// Heights and texture weights of a terrain. The terrain spans [0, size.x] x
// [0, size.z] from its object's origin; a height sample of 1 stands size.y above
// it. Samples and weight cells are indexed with x along +X and z along +Z.

#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Fields;

struct TerrainData {
    glm::vec3 size{100.0f, 10.0f, 100.0f};  // metres
    int heightmapResolution = 0;            // samples per side (>= 2 for a usable terrain)
    std::vector<float> heights;             // 0..1, index z * heightmapResolution + x
    int alphamapResolution = 0;             // texture weight cells per side
    int alphamapLayers = 0;                 // texture layers per cell
    std::vector<float> alphamaps;           // index (z * alphamapResolution + x) * alphamapLayers + layer

    void reflect(Fields& f);

    // Whether the height samples describe a grid (resolution >= 2 and enough samples).
    bool hasHeights() const;
    // Normalised height of a sample; 0 outside the grid or for a non-finite value.
    float height(int x, int z) const;
    // Height in metres above the terrain origin at a local (x, z), bilinear between samples;
    // positions outside are clamped to the edge.
    float heightAt(float localX, float localZ) const;
    // Weight of a texture layer in a cell; 0 outside the map.
    float textureWeight(int x, int z, int layer) const;
    // Size of one weight cell along x and z (metres); 0 without a weight map.
    glm::vec2 alphamapCellSize() const;
};

}  // namespace engine
