#pragma once
// The data asset that names the layers and says which pairs of layers do not
// collide (assets/data/PhysicsLayers.json):
//
//   {"type": "PhysicsLayers", "fields": {
//       "layerNames": ["Default", "", ..., "Obstacle", "Vehicle"],
//       "ignoredPairs": [[8, 9], [12, 12]]}}
//
// Every pair not listed collides. Bad entries are logged and skipped.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/physics/collision_matrix.h"

namespace engine {

class PhysicsLayers : public DataAsset {
    SANDBOX_ASSET(PhysicsLayers)
public:
    static constexpr const char* kAssetName = "PhysicsLayers";

    void reflect(Fields& f) override;

    // The matrix described by the fields (checked on every call; cheap).
    CollisionMatrix matrix() const;
    // Name of a layer, "" when it has none or is outside 0..31.
    std::string layerName(int layer) const;
    // Index of the first layer with that name, -1 when none has it.
    int layerIndex(std::string_view name) const;

    std::vector<std::string> layerNames;
    std::vector<std::vector<int>> ignoredPairs;
};

// The matrix of the "PhysicsLayers" asset, or the default (all collide) with a
// warning when the asset is missing or broken.
CollisionMatrix loadCollisionMatrix();

}  // namespace engine
