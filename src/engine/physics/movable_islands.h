#pragma once
// Bullet's island bookkeeping run over the objects that may move (engine internal).
//
// Each step Bullet numbers the bodies that may join islands and marks every
// other object as in none, walking all collision objects twice. A static
// collider's marks (no island, no solver body, a whole step left) are the same
// every step, so they are set by Bullet's own passes whenever objects came or
// went, and in between only the movable objects are walked: the same numbers in
// the same order, and the same marks on every object, as Bullet's passes give.

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

namespace engine::physics_detail {

class SteppingWorld;

class MovableIslands : public btSimulationIslandManager {
public:
    explicit MovableIslands(SteppingWorld& world) : world_(&world) {}

    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
    void storeIslandActivationState(btCollisionWorld* world) override;

private:
    SteppingWorld* world_;
    unsigned long long markedObjects_ = ~0ull;  // the objects' version that Bullet's own passes last marked
    bool whole_ = true;                          // this step runs Bullet's own passes
};

}  // namespace engine::physics_detail
