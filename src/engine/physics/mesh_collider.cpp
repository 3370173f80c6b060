/*
 * Turns the collider's own mesh, or the MeshFilter's when it has none, into a collision shape. The
 * setters announce a change through shapeChanged(); buildShape then picks the source mesh, chooses
 * hull or exact triangles and shifts the result by the centre.
 */
#include "engine/physics/mesh_collider.h"

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/physics/shape_builders.h"

namespace engine {

using physics_detail::BuiltShape;

void MeshCollider::setSharedMesh(MeshPtr mesh) {
    mesh_ = std::move(mesh);
    shapeChanged();
}

void MeshCollider::setConvex(bool convex) {
    if (convex_ == convex) return;
    convex_ = convex;
    shapeChanged();
}

const Mesh* MeshCollider::sourceMesh() const {
    if (mesh_) return mesh_.get();
    if (auto* filter = object().getComponent<MeshFilter>()) return filter->sharedMesh().get();
    return nullptr;
}

void MeshCollider::reflect(Fields& f) {
    Collider::reflect(f);
    f("mesh", mesh_);
    f("convex", convex_);
}

BuiltShape MeshCollider::buildShape(const glm::vec3& scale, bool forMovingBody) const {
    const Mesh* mesh = sourceMesh();
    if (!mesh || mesh->vertices.empty()) {
        log::warning(str("[MeshCollider] \"", object().name(), "\" has no mesh with vertices: no shape"));
        return {};
    }
    bool hull = convex_;
    if (!hull && forMovingBody) {
        log::warning(str("[MeshCollider] \"", object().name(),
                         "\" is not convex but moves with a body; using its convex hull"));
        hull = true;
    }
    // The picks belong to one mesh, so another id, from a new own mesh or a changed MeshFilter,
    // starts with an empty choice.
    if (hullPicksFor_ != mesh->id()) {
        hullPicks_ = {};
        hullPicksFor_ = mesh->id();
    }
    BuiltShape out = hull ? physics_detail::buildConvexHull(mesh->vertices, scale, kMaxHullPoints, object().name(), &hullPicks_)
                          : physics_detail::buildTriangleMesh(mesh->vertices, mesh->triangles, scale, object().name());
    // Added to the builder's own offset, not put in its place: centre (0, 1, 0) at scale 2 adds
    // (0, 2, 0).
    out.offset += center_ * scale;
    return out;
}

}  // namespace engine
