#pragma once
// A cheaper triangle list for a mesh seen from afar, over the mesh's own
// vertices: the vertices that share a cell of a grid (and face the same way)
// are drawn as one of them, and the triangles that collapse are left out.
// Because it only picks among the existing vertices, a mesh whose vertices
// move (a dent) keeps a valid coarse list without making it again, and the
// vertex buffer already on the GPU serves both lists.

#include <cstdint>
#include <vector>

#include "engine/mesh/mesh.h"

namespace engine {

struct CoarseTriangles {
    std::vector<std::uint32_t> triangles;  // into the source mesh's vertices
    std::vector<SubMesh> submeshes;        // one per sub-mesh of the source, into `triangles`
};

// `cellSize` in the mesh's own units; a cell of 0 or less (or not finite)
// keeps every triangle. Triangles with an index outside the vertex list are
// left out.
CoarseTriangles coarseTriangles(const Mesh& mesh, float cellSize);

}  // namespace engine
