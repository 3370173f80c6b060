/*
 * Copies the broadphase boxes into parallel arrays sorted by low x, which forEachNear can binary
 * search. widest_ tells that search how far below its range a box may start and still reach it.
 */
#include "engine/physics/moving_boxes.h"

#include <cmath>

namespace engine::physics_detail {

void MovingBoxes::build(const std::vector<btCollisionObject*>& objects) {
    order_.clear();
    unsorted_.clear();
    widest_ = 0.0f;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const btBroadphaseProxy* p = objects[i]->getBroadphaseHandle();
        if (!p) continue;
        const float lo = p->m_aabbMin.x(), width = p->m_aabbMax.x() - lo;
        // A NaN would break the ordering that sorting needs, and an infinite width would make
        // widest_ useless.
        if (!std::isfinite(lo) || !std::isfinite(width)) {
            unsorted_.push_back(objects[i]);
            continue;
        }
        order_.emplace_back(lo, i);
        widest_ = std::max(widest_, width);
    }
    std::sort(order_.begin(), order_.end());  // ties by list position: the same order every run
    lowX_.resize(order_.size());
    objects_.resize(order_.size());
    for (std::size_t k = 0; k < order_.size(); ++k) {
        lowX_[k] = order_[k].first;
        objects_[k] = objects[order_[k].second];
    }
}

}  // namespace engine::physics_detail
