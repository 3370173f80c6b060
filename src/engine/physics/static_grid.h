#pragma once
// The static colliders of a world sorted into columns of a flat grid (x and z),
// for rays whose path crosses only a few columns, such as a wheel's ray down to
// the ground: they see a handful of colliders where the world's tree walk visits
// a good part of a scene's hundreds (engine internal).

#include <vector>

#include <btBulletDynamicsCommon.h>

namespace engine::physics_detail {

// Whether two bounding boxes overlap (touching counts).
inline bool boxesOverlap(const btVector3& aLo, const btVector3& aHi, const btVector3& bLo, const btVector3& bHi) {
    return aLo.x() <= bHi.x() && aHi.x() >= bLo.x() && aLo.y() <= bHi.y() && aHi.y() >= bLo.y() &&
           aLo.z() <= bHi.z() && aHi.z() >= bLo.z();
}

class StaticGrid {
public:
    // Sorts these objects in by their bounding boxes as they are now.
    void build(const std::vector<btCollisionObject*>& objects);

    // Calls visit(object) for every object whose column overlaps the box from lo to
    // hi in x and z (an object may come more than once), or returns false without
    // calling it when the box spans more than `mostColumns` columns.
    template <class Visit>
    bool forEachNear(const btVector3& lo, const btVector3& hi, Visit&& visit, int mostColumns = kShortRayColumns) const {
        const int x0 = column(lo.x(), originX_, nx_), x1 = column(hi.x(), originX_, nx_);
        const int z0 = column(lo.z(), originZ_, nz_), z1 = column(hi.z(), originZ_, nz_);
        if (!cells_.empty() && (x1 - x0 + 1) * (z1 - z0 + 1) > mostColumns) return false;
        for (btCollisionObject* o : everywhere_) visit(o);
        if (cells_.empty() || hi.x() < originX_ || hi.z() < originZ_ ||
            lo.x() > originX_ + cell_ * static_cast<float>(nx_) || lo.z() > originZ_ + cell_ * static_cast<float>(nz_))
            return true;  // outside every column
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                const int c = z * nx_ + x;
                for (int i = cells_[c]; i < cells_[c + 1]; ++i) visit(items_[i]);
            }
        return true;
    }

    static constexpr int kShortRayColumns = 4;  // a wheel's ray crosses at most a corner

private:
    static constexpr int kMostColumnsPerObject = 1024;  // larger objects (terrain) are visited everywhere
    int column(float v, float origin, int count) const;

    float cell_ = 4.0f;  // m
    float originX_ = 0.0f, originZ_ = 0.0f;
    int nx_ = 0, nz_ = 0;
    std::vector<int> cells_;  // nx * nz + 1 starts into items_
    std::vector<btCollisionObject*> items_;
    std::vector<btCollisionObject*> everywhere_;
};

}  // namespace engine::physics_detail
