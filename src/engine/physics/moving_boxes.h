#pragma once
// The objects that may move, sorted by the low x of their bounding boxes as they
// are at one moment, for a step's wheel rays: a ray sees the few whose boxes
// reach its x range instead of every car and prop in the scene (engine internal).

#include <algorithm>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace engine::physics_detail {

class MovingBoxes {
public:
    // Takes the boxes as they are now; valid until an object moves or goes.
    void build(const std::vector<btCollisionObject*>& objects);

    // Calls visit(object) for every object whose box may overlap lo..hi in x.
    template <class Visit>
    void forEachNear(const btVector3& lo, const btVector3& hi, Visit&& visit) const {
        for (btCollisionObject* o : unsorted_) visit(o);
        const auto end = std::upper_bound(lowX_.begin(), lowX_.end(), hi.x());
        const float from = lo.x() - widest_;
        for (auto i = end - lowX_.begin(); i-- > 0 && lowX_[static_cast<std::size_t>(i)] >= from;)
            visit(objects_[static_cast<std::size_t>(i)]);
    }

private:
    std::vector<float> lowX_;                   // ascending
    std::vector<btCollisionObject*> objects_;   // in the same order
    std::vector<btCollisionObject*> unsorted_;  // boxes that are not finite: always visited
    float widest_ = 0.0f;                       // the largest x extent of a sorted box
    std::vector<std::pair<float, std::size_t>> order_;  // kept to build without allocating
};

}  // namespace engine::physics_detail
