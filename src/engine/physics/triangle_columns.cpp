#include "engine/physics/triangle_columns.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace engine::physics_detail {

namespace {
constexpr long long kMostCells = 1 << 20;
// Bullet accepts a hit a little outside a triangle's edges: by 1e-4 of the
// squared length of its normal (twice its area), measured as the point's
// distance from the edge times that edge's length times the normal's length.
constexpr float kEdgeTolerance = 1e-4f;
constexpr float kWidestReach = 100.0f;  // a sliver reaching farther than this many times its size goes everywhere

// A box holding every point of the triangle's plane that Bullet's edge test
// accepts: the three edges moved out by their tolerances bound a triangle no
// larger than the one whose edges all move out by the largest of them, which
// is the triangle grown about its incentre by (inradius + that) / inradius.
bool acceptedBox(const btVector3* v, btVector3& lo, btVector3& hi) {
    const float a = (v[2] - v[1]).length(), b = (v[0] - v[2]).length(), c = (v[1] - v[0]).length();
    const float perimeter = a + b + c;
    const float shortest = std::min({a, b, c});
    const float doubleArea = (v[1] - v[0]).cross(v[2] - v[0]).length();
    if (!(shortest > 0.0f) || !(doubleArea > 0.0f) || !std::isfinite(perimeter)) return false;
    const float grow = 1.0f + kEdgeTolerance * perimeter / shortest + 1e-3f;
    if (grow > kWidestReach) return false;
    const btVector3 incentre = (v[0] * a + v[1] * b + v[2] * c) / perimeter;
    const float slack = 1e-4f + 1e-5f * perimeter;
    lo = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    hi = -lo;
    for (int i = 0; i < 3; ++i) {
        const btVector3 p = incentre + (v[i] - incentre) * grow;
        lo.setMin(p);
        hi.setMax(p);
    }
    lo -= btVector3(slack, slack, slack);
    hi += btVector3(slack, slack, slack);
    return true;
}
}  // namespace

TriangleColumns::TriangleColumns(const btBvhTriangleMeshShape& mesh) {
    // The tree walk of a box over the whole mesh meets the triangles in the
    // order every walk of the tree meets them, a ray's included.
    struct Collect : btTriangleCallback {
        std::vector<Triangle>* out;
        void processTriangle(btVector3* t, int part, int index) override {
            out->push_back({{t[0], t[1], t[2]}, part, index});
        }
    } collect;
    collect.out = &triangles_;
    const btVector3 room(1.0f, 1.0f, 1.0f);
    mesh.processAllTriangles(&collect, mesh.getLocalAabbMin() - room, mesh.getLocalAabbMax() + room);

    std::vector<btVector3> los(triangles_.size()), his(triangles_.size());
    std::vector<bool> placed(triangles_.size(), false);
    btVector3 lo(BT_LARGE_FLOAT, 0, BT_LARGE_FLOAT), hi(-BT_LARGE_FLOAT, 0, -BT_LARGE_FLOAT);
    int count = 0;
    for (std::size_t i = 0; i < triangles_.size(); ++i) {
        if (!acceptedBox(triangles_[i].v, los[i], his[i])) {
            everywhere_.push_back(static_cast<int>(i));
            continue;
        }
        placed[i] = true;
        lo.setMin(los[i]);
        hi.setMax(his[i]);
        ++count;
    }
    reach_.resize(triangles_.size());
    for (std::size_t i = 0; i < triangles_.size(); ++i)
        reach_[i] = placed[i] ? Box{los[i], his[i]} : Box{btVector3(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT),
                                                          btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT)};
    if (count == 0) return;
    // Cells about the size of a triangle's footprint.
    const float width = hi.x() - lo.x(), depth = hi.z() - lo.z();
    cell_ = std::max(0.25f, std::sqrt(std::max(width * depth, 1.0f) / static_cast<float>(count)));
    const auto columns = [&](float extent) { return static_cast<long long>(std::floor(extent / cell_)) + 1; };
    while (columns(width) * columns(depth) > kMostCells) cell_ *= 2.0f;
    originX_ = lo.x();
    originZ_ = lo.z();
    nx_ = static_cast<int>(columns(width));
    nz_ = static_cast<int>(columns(depth));
    cells_.assign(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(nz_) + 1, 0);
    const auto forColumns = [&](std::size_t i, auto&& f) {
        const int x0 = column(los[i].x(), originX_, nx_), x1 = column(his[i].x(), originX_, nx_);
        const int z0 = column(los[i].z(), originZ_, nz_), z1 = column(his[i].z(), originZ_, nz_);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) f(static_cast<std::size_t>(z * nx_ + x));
    };
    for (std::size_t i = 0; i < triangles_.size(); ++i)
        if (placed[i]) forColumns(i, [&](std::size_t c) { ++cells_[c + 1]; });
    for (std::size_t c = 1; c < cells_.size(); ++c) cells_[c] += cells_[c - 1];
    items_.resize(static_cast<std::size_t>(cells_.back()));
    std::vector<int> fill(cells_.begin(), cells_.end() - 1);
    for (std::size_t i = 0; i < triangles_.size(); ++i)
        if (placed[i])
            forColumns(i, [&](std::size_t c) { items_[static_cast<std::size_t>(fill[c]++)] = static_cast<int>(i); });
}

int TriangleColumns::column(float v, float origin, int count) const {
    const float c = std::floor((v - origin) / cell_);
    if (!(c > 0.0f)) return 0;
    return c >= static_cast<float>(count - 1) ? count - 1 : static_cast<int>(c);
}

bool TriangleColumns::rayTest(const btVector3& from, const btVector3& to, const btCollisionObject& object,
                              btCollisionWorld::RayResultCallback& result) const {
    const btTransform& toWorld = object.getWorldTransform();
    const btTransform toLocal = toWorld.inverse();
    const btVector3 a = toLocal * from, b = toLocal * to;
    btVector3 lo = a, hi = a;
    lo.setMin(b);
    hi.setMax(b);
    // The triangles to test, in the walk's order: a ray in one column (most
    // are) takes that column's as they are, already in order.
    thread_local std::vector<int> near;
    const int* first = everywhere_.data();
    const int* last = first + everywhere_.size();
    const bool inside = nx_ > 0 && hi.x() >= originX_ && hi.z() >= originZ_ &&
                        lo.x() <= originX_ + cell_ * static_cast<float>(nx_) &&
                        lo.z() <= originZ_ + cell_ * static_cast<float>(nz_);
    if (inside) {
        const int x0 = column(lo.x(), originX_, nx_), x1 = column(hi.x(), originX_, nx_);
        const int z0 = column(lo.z(), originZ_, nz_), z1 = column(hi.z(), originZ_, nz_);
        if ((x1 - x0 + 1) * (z1 - z0 + 1) > kMostColumns) return false;
        if (x0 == x1 && z0 == z1 && everywhere_.empty()) {
            const auto c = static_cast<std::size_t>(z0 * nx_ + x0);
            first = items_.data() + cells_[c];
            last = items_.data() + cells_[c + 1];
        } else {
            near.assign(everywhere_.begin(), everywhere_.end());
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x) {
                    const auto c = static_cast<std::size_t>(z * nx_ + x);
                    near.insert(near.end(), items_.begin() + cells_[c], items_.begin() + cells_[c + 1]);
                }
            std::sort(near.begin(), near.end());
            near.erase(std::unique(near.begin(), near.end()), near.end());
            first = near.data();
            last = first + near.size();
        }
    }
    // Bullet's ray-triangle test, step for step in the same arithmetic. A hit
    // that Bullet's tolerance lets through just outside a triangle's edge may
    // lie outside that triangle's box in the tree, where Bullet's walk never
    // tests it: such a ray is left to Bullet. Every hit inside its triangle is
    // one the walk finds too, so the rest are reported as the walk reports them,
    // once all are known to be inside.
    struct Found {
        btVector3 normal;
        float fraction;
        int triangle;
    };
    thread_local std::vector<Found> found;
    found.clear();
    float hitFraction = result.m_closestHitFraction;
    const unsigned int flags = result.m_flags;
    for (const int* it = first; it != last; ++it) {
        const int i = *it;
        // A column holds every triangle whose box meets it; most of them lie
        // elsewhere in it, and no point of the ray is where they may be hit.
        const Box& reach = reach_[static_cast<std::size_t>(i)];
        if (lo.x() > reach.hi.x() || hi.x() < reach.lo.x() || lo.z() > reach.hi.z() || hi.z() < reach.lo.z() ||
            lo.y() > reach.hi.y() || hi.y() < reach.lo.y())
            continue;
        const Triangle& t = triangles_[static_cast<std::size_t>(i)];
        const btVector3& vert0 = t.v[0];
        const btVector3& vert1 = t.v[1];
        const btVector3& vert2 = t.v[2];
        const btVector3 v10 = vert1 - vert0;
        const btVector3 v20 = vert2 - vert0;
        btVector3 triangleNormal = v10.cross(v20);
        const btScalar dist = vert0.dot(triangleNormal);
        btScalar distA = triangleNormal.dot(a);
        distA -= dist;
        btScalar distB = triangleNormal.dot(b);
        distB -= dist;
        if (distA * distB >= btScalar(0.0)) continue;
        if ((flags & btTriangleRaycastCallback::kF_FilterBackfaces) != 0 && distA <= btScalar(0.0)) continue;
        const btScalar projLength = distA - distB;
        const btScalar distance = distA / projLength;
        if (!(distance < hitFraction)) continue;
        btScalar edgeTolerance = triangleNormal.length2();
        edgeTolerance *= btScalar(-0.0001);
        btVector3 point;
        point.setInterpolate3(a, b, distance);
        const btVector3 v0p = vert0 - point;
        const btVector3 v1p = vert1 - point;
        const btVector3 cp0 = v0p.cross(v1p);
        const btScalar side0 = cp0.dot(triangleNormal);
        if (!(side0 >= edgeTolerance)) continue;
        const btVector3 v2p = vert2 - point;
        const btVector3 cp1 = v1p.cross(v2p);
        const btScalar side1 = cp1.dot(triangleNormal);
        if (!(side1 >= edgeTolerance)) continue;
        const btVector3 cp2 = v2p.cross(v0p);
        const btScalar side2 = cp2.dot(triangleNormal);
        if (!(side2 >= edgeTolerance)) continue;
        if (side0 < 0.0f || side1 < 0.0f || side2 < 0.0f) return false;  // in the tolerance band
        triangleNormal.normalize();
        if ((flags & btTriangleRaycastCallback::kF_KeepUnflippedNormal) == 0 && distA <= btScalar(0.0))
            triangleNormal = -triangleNormal;
        found.push_back({triangleNormal, distance, i});
        hitFraction = distance;
    }
    // Reported in the walk's order, each as the closest so far (a callback that
    // refuses this mesh's collider refuses every one of them alike).
    for (const Found& f : found) {
        const Triangle& t = triangles_[static_cast<std::size_t>(f.triangle)];
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = t.part;
        info.m_triangleIndex = t.index;
        btCollisionWorld::LocalRayResult hit(&object, &info, toWorld.getBasis() * f.normal, f.fraction);
        result.addSingleResult(hit, true);
    }
    return true;
}

}  // namespace engine::physics_detail
