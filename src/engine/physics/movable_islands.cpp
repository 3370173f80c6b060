/*
 * Replaces two passes of Bullet's island manager with walks over the movable list.
 * updateActivationState comes first in a step: it chooses between full and short walk, and
 * storeIslandActivationState follows that choice. Both must count the same objects in the same
 * order, since the count is the union-find index.
 */
#include "engine/physics/movable_islands.h"

#include "engine/physics/stepping_world.h"

namespace engine::physics_detail {

void MovableIslands::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) {
    whole_ = world_->objectsVersion() != markedObjects_;
    if (whole_) {
        btSimulationIslandManager::updateActivationState(world, dispatcher);
        return;
    }
    int index = 0;
    for (btCollisionObject* o : world_->movable()) {
        if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
        o->setCompanionId(-1);
        o->setHitFraction(1.0f);
    }
    initUnionFind(index);
    findUnions(dispatcher, world);
}

void MovableIslands::storeIslandActivationState(btCollisionWorld* world) {
    if (whole_) {
        btSimulationIslandManager::storeIslandActivationState(world);
        // Recorded only once both of Bullet's passes have run, so the short walk never starts from
        // half-set marks.
        markedObjects_ = world_->objectsVersion();
        return;
    }
    int index = 0;
    for (btCollisionObject* o : world_->movable()) {
        if (o->isStaticOrKinematicObject()) {
            o->setIslandTag(-1);
            o->setCompanionId(-2);
            continue;
        }
        o->setIslandTag(getUnionFind().find(index));
        getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();  // where the island pass finds it
        o->setCompanionId(-1);
        ++index;
    }
}

}  // namespace engine::physics_detail
