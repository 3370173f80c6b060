#pragma once
// A static height field over the terrain's data; ground surfaces read the same
// data for the texture under a wheel. Terrains never move with a body.

#include "engine/physics/collider.h"
#include "engine/physics/terrain_data.h"

namespace engine {

class TerrainCollider : public Collider {
    SANDBOX_COMPONENT(TerrainCollider)
public:
    const TerrainData& terrainData() const { return data_; }
    // Replaces the data; the shape is rebuilt before the next step or query.
    void setTerrainData(TerrainData data);

    void reflect(Fields& f) override;
    physics_detail::BuiltShape buildShape(const glm::vec3& scale, bool forMovingBody) const override;

private:
    TerrainData data_;
};

}  // namespace engine
