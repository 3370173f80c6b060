/*
 * Turns the asset's two lists into a collision matrix and lookups between layer names and indices.
 * loadCollisionMatrix registers the asset type, fetches the asset and returns its matrix, or warns
 * and returns a default one. matrix() starts from a default matrix and clears one entry per valid
 * pair. Nothing is cached, so edited lists show in the next call.
 */
#include "engine/physics/physics_layers.h"

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/resources.h"
#include "engine/core/type_registry.h"

namespace engine {

void PhysicsLayers::reflect(Fields& f) {
    f("layerNames", layerNames);
    f("ignoredPairs", ignoredPairs);
}

CollisionMatrix PhysicsLayers::matrix() const {
    CollisionMatrix m;
    for (std::size_t i = 0; i < ignoredPairs.size(); ++i) {
        const auto& p = ignoredPairs[i];
        // The size is tested first, so a short entry is never indexed: [8, 9] passes, while [8]
        // and [8, 32] are logged.
        const bool ok = p.size() == 2 && p[0] >= 0 && p[0] < CollisionMatrix::kLayers && p[1] >= 0 &&
                        p[1] < CollisionMatrix::kLayers;
        if (!ok) {
            log::warning(str("[PhysicsLayers] ignoredPairs[", i, "] is not a pair of layers 0..31; skipped"));
            continue;
        }
        m.set(p[0], p[1], false);
    }
    return m;
}

std::string PhysicsLayers::layerName(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layerNames.size())) return {};
    return layerNames[static_cast<std::size_t>(layer)];
}

int PhysicsLayers::layerIndex(std::string_view name) const {
    // Unnamed layers are stored as "", so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    const int n = std::min<int>(static_cast<int>(layerNames.size()), CollisionMatrix::kLayers);
    for (int i = 0; i < n; ++i)
        if (layerNames[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

CollisionMatrix loadCollisionMatrix() {
    // The asset type must be known before the file is read, whoever registered what.
    typeRegistry().addAsset<PhysicsLayers>();
    if (auto* layers = resources().asset<PhysicsLayers>(PhysicsLayers::kAssetName)) return layers->matrix();
    log::warning("[Physics] No PhysicsLayers asset: every layer collides with every layer");
    return {};
}

}  // namespace engine
