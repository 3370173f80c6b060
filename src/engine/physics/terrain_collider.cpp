/*
 * Holds a terrain's data and turns it into a height field shape on request, calling shapeChanged()
 * when the data is replaced.
 */
#include "engine/physics/terrain_collider.h"

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/physics/shape_builders.h"

namespace engine {

void TerrainCollider::setTerrainData(TerrainData data) {
    data_ = std::move(data);
    shapeChanged();
}

void TerrainCollider::reflect(Fields& f) {
    Collider::reflect(f);
    f("terrainData", data_);
}

physics_detail::BuiltShape TerrainCollider::buildShape(const glm::vec3& scale, bool forMovingBody) const {
    // A moving body gets an empty BuiltShape and a warning.
    if (forMovingBody) {
        log::warning(str("[TerrainCollider] \"", object().name(), "\" cannot move with a body: no shape"));
        return {};
    }
    auto out = physics_detail::buildHeightField(data_, scale, object().name());
    // Added to the offset buildHeightField already set; a centre of 2 under a scale of 3 shifts
    // the shape by 6.
    out.offset += center_ * scale;
    return out;
}

}  // namespace engine
