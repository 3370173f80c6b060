#include "engine/physics/ray_clearance.h"

#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <BulletCollision/CollisionShapes/btPolyhedralConvexShape.h>

namespace engine::physics_detail {

namespace {
// Clear by this much beyond a shape's margin: Bullet's convex ray cast counts a
// hit within a millimetre, and the arithmetic here errs by far less.
constexpr float kClearance = 0.01f;  // m

// The segment a..b (the shape's frame) against the shape's faces moved out by
// `grow`: the rounded shape lies within them, so a segment that leaves every
// point of that region outside some face passes clear.
bool missesFaces(const btConvexPolyhedron& faces, const btVector3& a, const btVector3& b, float grow) {
    const btVector3 d = b - a;
    float enter = 0.0f, leave = 1.0f;
    for (int f = 0; f < faces.m_faces.size(); ++f) {
        const btScalar* p = faces.m_faces[f].m_plane;
        const btVector3 n(p[0], p[1], p[2]);
        const float outside = n.dot(a) + p[3] - grow;  // > 0: a is beyond the moved face
        const float towards = n.dot(d);
        if (towards == 0.0f) {
            if (outside > 0.0f) return true;
            continue;
        }
        const float t = -outside / towards;
        if (towards > 0.0f) leave = std::min(leave, t);
        else enter = std::max(enter, t);
        if (enter > leave) return true;
    }
    return false;
}

bool childPassesClear(const btCollisionShape& shape, const btTransform& world, const btVector3& from, const btVector3& to) {
    const btVector3 a = world.invXform(from), b = world.invXform(to);
    if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const float reach = static_cast<const btSphereShape&>(shape).getRadius() + kClearance;
        const btVector3 d = b - a;
        const float len2 = d.length2();
        const float t = len2 > 0.0f ? std::min(1.0f, std::max(0.0f, -a.dot(d) / len2)) : 0.0f;
        return (a + d * t).length2() > reach * reach;
    }
    if (!shape.isPolyhedral()) return false;
    const btConvexPolyhedron* faces = static_cast<const btPolyhedralConvexShape&>(shape).getConvexPolyhedron();
    if (!faces || faces->m_faces.size() < 4) return false;
    return missesFaces(*faces, a, b, shape.getMargin() + kClearance);
}
}  // namespace

bool rayPassesClear(const btCollisionShape& shape, const btTransform& world, const btVector3& from, const btVector3& to) {
    if (!shape.isCompound()) return childPassesClear(shape, world, from, to);
    const auto& compound = static_cast<const btCompoundShape&>(shape);
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        if (!childPassesClear(*compound.getChildShape(i), world * compound.getChildTransform(i), from, to)) return false;
    return true;
}

}  // namespace engine::physics_detail
