#pragma once
// A collider made from a mesh: a convex hull of its vertices (`convex`, the only
// kind a moving body can carry) or the exact triangles (static only; on a body it
// falls back to the hull with a warning). Without a mesh of its own it uses the
// mesh of the object's MeshFilter.
//
// Assigning the mesh again (even the same one) rebuilds the shape before the
// next step or query; editing a mesh's vertices alone does not, so deformation
// code reassigns after writing vertices. Hulls keep about kMaxHullPoints
// points (a few more where a flat face keeps its corners on both sides), chosen
// as the hull's extreme points in a fixed set of directions, so contact cost
// stays flat however dense the mesh is. The choice is made once per
// mesh: rebuilding after a deformation reuses it, so the hull follows the same
// vertices as they move.

#include "engine/mesh/mesh.h"
#include "engine/physics/collider.h"

namespace engine {

class MeshCollider : public Collider {
    SANDBOX_COMPONENT(MeshCollider)
public:
    static constexpr int kMaxHullPoints = 64;

    // The mesh given to this collider (may be null: the MeshFilter's is used then).
    const MeshPtr& sharedMesh() const { return mesh_; }
    void setSharedMesh(MeshPtr mesh);
    bool convex() const { return convex_; }
    void setConvex(bool convex);
    // The mesh the shape is built from: its own, else the object's MeshFilter's.
    const Mesh* sourceMesh() const;

    void reflect(Fields& f) override;
    physics_detail::BuiltShape buildShape(const glm::vec3& scale, bool forMovingBody) const override;

private:
    MeshPtr mesh_;
    bool convex_ = false;
    // The hull's points chosen at the first build from this mesh; a deformed
    // mesh rebuilds from the same vertices instead of searching them again.
    mutable physics_detail::HullPicks hullPicks_;
    mutable std::uint64_t hullPicksFor_ = 0;  // Mesh::id() the choice belongs to
};


}  // namespace engine
