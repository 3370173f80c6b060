#pragma once
// The Bullet world our physics steps (engine internal).
//
// Bullet's own per-step passes that look for moving objects (box refresh and the
// kinematic bodies' saved poses) walk every collision object, and a scene holds
// hundreds of static colliders for each thing that moves. Static colliders are
// always set asleep (physics_world.cpp), so those passes never act on them;
// these run over the rest only, in the world's own order, and so make the same
// calls as Bullet's. So do the island passes (see movable_islands.h).

#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/static_grid.h"

namespace engine::physics_detail {

class SteppingWorld : public btDiscreteDynamicsWorld {
public:
    SteppingWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* config);

    void updateAabbs() override;
    void saveKinematicState(btScalar timeStep) override;

    void addCollisionObject(btCollisionObject* object, int group, int mask) override;
    void removeCollisionObject(btCollisionObject* object) override;
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;

    // Every object but the static colliders that sleep, in the world's order.
    const std::vector<btCollisionObject*>& movable();
    // Changes whenever objects come or go.
    unsigned long long objectsVersion() const { return objectsVersion_; }
    // Those static colliders, in columns (see static_grid.h).
    const StaticGrid& staticGrid();
    // A static collider was placed anew (its box changed).
    void staticMoved() { gridStale_ = true; }

private:
    void sortObjects();
    // An object came or went: the movable list is made again before the next pass.
    void objectsChanged() {
        movableStale_ = true;
        ++objectsVersion_;
    }

    std::vector<btCollisionObject*> movable_, statics_;
    bool movableStale_ = true;  // objects came or went (a removal reorders the world's list)
    unsigned long long objectsVersion_ = 0;
    StaticGrid grid_;
    bool gridStale_ = true;
};

}  // namespace engine::physics_detail
