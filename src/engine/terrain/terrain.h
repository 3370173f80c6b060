#pragma once
// The terrain of a scene object: shared height and texture-weight data (see
// engine/physics/terrain_data.h), built inline or by a named generator, which a
// terrain collider on the same object and ground surfaces read.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/physics/terrain_data.h"

namespace engine {

using TerrainDataPtr = std::shared_ptr<TerrainData>;

// Named terrain builders for data files: {"generator": "hills", ...}.
using TerrainGenerator = std::function<TerrainDataPtr(const Json& params, ReadContext& ctx)>;
void registerTerrainGenerator(const std::string& name, TerrainGenerator generator);

// Terrain data fields read {"generator": name, ...params} or the data's own fields
// ({"size", "heightmapResolution", "heights", "alphamapResolution", "alphamapLayers", "alphamaps"}).
template <>
struct FieldTraits<TerrainDataPtr> {
    static void read(TerrainDataPtr& v, const Json& j, ReadContext& ctx);
    static Json write(const TerrainDataPtr& v);
};

class Terrain : public Component {
    SANDBOX_COMPONENT(Terrain)
public:
    TerrainDataPtr terrainData;
    // Height of the surface under a world point (world y).
    float sampleHeight(const glm::vec3& worldPosition) const;
    // Hands the data to a terrain collider on the same object that has none of its own.
    void onCreate() override;
    void reflect(Fields& f) override { f("terrainData", terrainData); }
};

}  // namespace engine
