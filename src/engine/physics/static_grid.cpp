/*
 * Sorts collision objects into x-z columns stored as two arrays: cells_ tells where each column's
 * run starts in items_. build() reads the boxes held by the broadphase proxies at that moment and
 * keeps raw pointers, so an object that moves or goes away needs a new build. Filling and queries
 * both go through column(), so they agree on the cell for a coordinate.
 */
#include "engine/physics/static_grid.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {

namespace {
constexpr float kFinestCell = 4.0f;          // m: a wheel's ray mostly stays in one column
constexpr long long kMostCells = 1 << 22;    // the grid coarsens beyond this many columns
constexpr float kFarthest = 1.0e6f;          // m: boxes beyond this (broken ones) are visited everywhere

bool usable(const btVector3& lo, const btVector3& hi) {
    // A NaN fails these comparisons too, so such a box goes to everywhere_.
    return std::fabs(lo.x()) < kFarthest && std::fabs(lo.z()) < kFarthest && std::fabs(hi.x()) < kFarthest &&
           std::fabs(hi.z()) < kFarthest && lo.x() <= hi.x() && lo.z() <= hi.z();
}
}  // namespace

int StaticGrid::column(float v, float origin, int count) const {
    if (count == 0) return 0;
    const float c = std::floor((v - origin) / cell_);
    // Negated so NaN also gives column 0; the upper clamp compares as float, before a cast that
    // could overflow.
    if (!(c > 0.0f)) return 0;
    return c >= static_cast<float>(count - 1) ? count - 1 : static_cast<int>(c);
}

void StaticGrid::build(const std::vector<btCollisionObject*>& objects) {
    cells_.clear();
    items_.clear();
    everywhere_.clear();
    // Columns cover the boxes of the objects of ordinary size.
    std::vector<btCollisionObject*> gridded;
    btVector3 lo(kFarthest, 0, kFarthest), hi(-kFarthest, 0, -kFarthest);
    const float finestArea = kFinestCell * kFinestCell;
    for (btCollisionObject* o : objects) {
        const btBroadphaseProxy* p = o->getBroadphaseHandle();
        if (!p) continue;
        const btVector3 &a = p->m_aabbMin, &b = p->m_aabbMax;
        // The limit is 1024 * 16 = 16384 square metres, such as 128 m by 128 m.
        if (!usable(a, b) || (b.x() - a.x()) * (b.z() - a.z()) > kMostColumnsPerObject * finestArea) {
            everywhere_.push_back(o);
            continue;
        }
        gridded.push_back(o);
        lo.setMin(a);
        hi.setMax(b);
    }
    // cells_ stays empty here, which forEachNear() tests before using the grid.
    if (gridded.empty()) return;
    cell_ = kFinestCell;
    // The extra column holds the far edge: 8 m at 4 m cells gives 3.
    const auto count = [&](float extent) { return static_cast<long long>(std::floor(extent / cell_)) + 1; };
    while (count(hi.x() - lo.x()) * count(hi.z() - lo.z()) > kMostCells) cell_ *= 2.0f;
    originX_ = lo.x();
    originZ_ = lo.z();
    nx_ = static_cast<int>(count(hi.x() - lo.x()));
    nz_ = static_cast<int>(count(hi.z() - lo.z()));
    // Two passes: how many objects each column holds, then the objects in place.
    cells_.assign(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(nz_) + 1, 0);
    const auto forColumns = [&](const btCollisionObject* o, auto&& f) {
        const btBroadphaseProxy* p = o->getBroadphaseHandle();
        const int x0 = column(p->m_aabbMin.x(), originX_, nx_), x1 = column(p->m_aabbMax.x(), originX_, nx_);
        const int z0 = column(p->m_aabbMin.z(), originZ_, nz_), z1 = column(p->m_aabbMax.z(), originZ_, nz_);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) f(z * nx_ + x);
    };
    // Counting one slot ahead makes the running sum yield starts: counts 2, 0, 1 become 0, 2, 2,
    // 3.
    for (btCollisionObject* o : gridded) forColumns(o, [&](int c) { ++cells_[static_cast<std::size_t>(c) + 1]; });
    for (std::size_t c = 1; c < cells_.size(); ++c) cells_[c] += cells_[c - 1];
    items_.resize(static_cast<std::size_t>(cells_.back()));
    // A copy advances as write positions, leaving the starts in cells_ intact.
    std::vector<int> fill(cells_.begin(), cells_.end() - 1);
    for (btCollisionObject* o : gridded) forColumns(o, [&](int c) { items_[static_cast<std::size_t>(fill[static_cast<std::size_t>(c)]++)] = o; });
}

}  // namespace engine::physics_detail
