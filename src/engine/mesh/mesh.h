#pragma once
// Triangle meshes with vertex data that game code can read and rewrite
// (deformation does). A changed mesh bumps its version so colliders and the
// renderer know to rebuild.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/instance_id.h"
#include "engine/core/reflection.h"
#include "engine/math/bounds.h"

namespace engine {

// A run of the triangle list drawn with one material.
struct SubMesh {
    std::uint32_t firstIndex = 0;  // into Mesh::triangles
    std::uint32_t indexCount = 0;  // a multiple of 3
};

class Mesh {
public:
    std::string name;
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv;
    std::vector<std::uint32_t> triangles;  // three indices per triangle, clockwise seen from the front
    // Material slots; empty means the whole triangle list is one slot.
    std::vector<SubMesh> submeshes;
    // Vertex data is kept in memory (all meshes are, unless a loader says otherwise).
    bool readable = true;

    const Bounds& bounds() const { return bounds_; }
    // Fits the bounds to the vertices (empty bounds at the origin without any).
    void recalculateBounds();
    // Per-vertex normals as the normalised sum of the adjacent face normals.
    void recalculateNormals();
    // Call after rewriting vertex data.
    void markChanged() { ++version_; }
    std::uint64_t version() const { return version_; }
    // Drops triangles with an index outside the vertex list; returns how many.
    std::size_t dropInvalidTriangles();

    // Number of material slots (at least 1).
    std::size_t submeshCount() const { return submeshes.empty() ? 1 : submeshes.size(); }
    // Slot `index`, limited to the triangle list; an empty range for an unknown slot.
    SubMesh submesh(std::size_t index) const;
    // Unique per mesh object; a copy gets its own (GPU caches key on it).
    std::uint64_t id() const { return id_.value(); }

private:
    Bounds bounds_{};
    std::uint64_t version_ = 1;
    InstanceId id_;
};

using MeshPtr = std::shared_ptr<Mesh>;

// Named procedural meshes: {"generator": "box", "size": [1, 1, 1]}.
using MeshGenerator = std::function<MeshPtr(const Json& params, ReadContext& ctx)>;
void registerMeshGenerator(const std::string& name, MeshGenerator generator);
MeshPtr generateMesh(const std::string& name, const Json& params, ReadContext& ctx);

// Built-in shapes.
// A box centred on the origin; `divisions` splits each face into a grid of
// divisions x divisions quads, 6 (divisions + 1)^2 vertices (for meshes that bend).
MeshPtr makeBoxMesh(const glm::vec3& size, int divisions = 1);
MeshPtr makePlaneMesh(const glm::vec2& size, int subdivisions);

// Mesh fields read {"generator": name, ...params}, a model file
// {"model": "car.gltf", "mesh": "Body"} (under assets/models/; without "mesh" the
// file's first mesh), or inline data
// {"vertices": [[x,y,z]...], "triangles": [i...], "normals": [...], "uv": [...]}.
template <>
struct FieldTraits<MeshPtr> {
    static void read(MeshPtr& v, const Json& j, ReadContext& ctx);
    static Json write(const MeshPtr& v);
};

}  // namespace engine
