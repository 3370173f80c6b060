#pragma once
// Builders for the mesh-based shapes (engine internal).

#include <span>
#include <string>

#include <glm/glm.hpp>

#include "engine/physics/collider.h"
#include "engine/physics/terrain_data.h"

namespace engine::physics_detail {

// A convex hull around the scaled points, reduced to about maxPoints extreme
// points (a flat face square to a direction keeps its corners on both sides). Non-finite points are skipped; points that span less than 1 cm give a
// small box (logged), no points give no shape. Flat point sets make a flat hull,
// which the margin keeps solid.
//
// `picks` (optional) carries the chosen point indices from one build to the next:
// when it holds a choice for the same number of points, that choice is reused
// instead of searched again. A deformed mesh keeps its vertex order, so its hull
// follows the same vertices as they move, at a fraction of the cost.
BuiltShape buildConvexHull(std::span<const glm::vec3> points, const glm::vec3& scale, int maxPoints,
                           const std::string& owner, HullPicks* picks = nullptr);

// The exact triangles (static use only). Triangles with an index out of range or a
// non-finite corner are dropped (logged); none left gives no shape.
BuiltShape buildTriangleMesh(std::span<const glm::vec3> vertices, std::span<const std::uint32_t> triangles,
                             const glm::vec3& scale, const std::string& owner);

// A height field over the terrain data (static use only); no shape without a grid.
BuiltShape buildHeightField(const TerrainData& data, const glm::vec3& scale, const std::string& owner);

}  // namespace engine::physics_detail
