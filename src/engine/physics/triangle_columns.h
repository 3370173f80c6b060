#pragma once
// The triangles of one triangle mesh sorted into columns of a flat grid (its
// own x and z), for short rays such as a wheel's down to the road: a ray looks
// at the two or three triangles of its column instead of walking the mesh's
// tree from the top (engine internal).
//
// A ray gets the hit Bullet's own test would give, bit for bit: the same
// triangles with the same arithmetic, taken in the order the tree walk takes
// them (which decides between two triangles hit at exactly the same fraction).

#include <cstdint>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace engine::physics_detail {

class TriangleColumns {
public:
    // Takes the mesh's triangles as Bullet reads them; the mesh must not change after.
    explicit TriangleColumns(const btBvhTriangleMeshShape& mesh);

    // Casts the ray from..to (world) against the mesh object `object` as
    // btCollisionWorld::rayTestSingle does, reporting to `result`; returns false,
    // doing nothing, when the ray crosses too many columns to be worth it.
    bool rayTest(const btVector3& from, const btVector3& to, const btCollisionObject& object,
                 btCollisionWorld::RayResultCallback& result) const;

private:
    struct Triangle {
        btVector3 v[3];
        int part, index;  // as Bullet reports them
    };
    static constexpr int kMostColumns = 4;

    int column(float v, float origin, int count) const;

    std::vector<Triangle> triangles_;  // in the order of the tree walk
    struct Box {
        btVector3 lo, hi;
    };
    std::vector<Box> reach_;  // where each triangle may be hit (everywhere_ ones: everywhere)
    std::vector<int> everywhere_;      // triangles too thin to place: always tested
    float cell_ = 1.0f;
    float originX_ = 0.0f, originZ_ = 0.0f;
    int nx_ = 0, nz_ = 0;
    std::vector<int> cells_;  // nx * nz + 1 starts into items_
    std::vector<int> items_;  // triangle numbers, ascending within a column
};

// The columns of a triangle mesh shape built by buildTriangleMesh (kept in the
// shape's user pointer), or null for any other shape.
inline const TriangleColumns* columnsOf(const btCollisionShape& shape) {
    if (shape.getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return nullptr;
    return static_cast<const TriangleColumns*>(shape.getUserPointer());
}

}  // namespace engine::physics_detail
