/*
 * Keeps the world's collision objects in two lists, resting static colliders and the rest, and
 * runs the box refresh and the saving of kinematic poses over the rest alone. Adding or removing
 * an object only marks the lists stale; the next call to movable() or staticGrid() sorts them
 * again. Each sort also marks the static grid stale, and the grid is rebuilt only when
 * staticGrid() is next called.
 */
#include "engine/physics/stepping_world.h"

#include <new>

#include "engine/physics/movable_islands.h"

namespace engine::physics_detail {

namespace {
// A static collider that sleeps is skipped by every pass that looks for motion.
bool restingStatic(const btCollisionObject& o) {
    // upcast() gives null for anything but a rigid body, so a rigid body counts as movable even
    // when static and asleep. The state is read only while sorting: an object that sleeps or wakes
    // later keeps its list until the next sort.
    return !btRigidBody::upcast(&o) && o.isStaticObject() && o.getActivationState() == ISLAND_SLEEPING;
}
}  // namespace

void SteppingWorld::sortObjects() {
    movable_.clear();
    statics_.clear();
    for (int i = 0; i < m_collisionObjects.size(); ++i)
        (restingStatic(*m_collisionObjects[i]) ? statics_ : movable_).push_back(m_collisionObjects[i]);
    movableStale_ = false;
    gridStale_ = true;
}

SteppingWorld::SteppingWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                             btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
    // The world owns its island manager and frees it as Bullet allocates it.
    if (m_ownsIslandManager) {
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
    }
    // The base destructor frees the manager with btAlignedFree while m_ownsIslandManager is set,
    // so the memory has to come from btAlignedAlloc, not plain new.
    m_islandManager = new (btAlignedAlloc(sizeof(MovableIslands), 16)) MovableIslands(*this);
    m_ownsIslandManager = true;
}

const std::vector<btCollisionObject*>& SteppingWorld::movable() {
    if (movableStale_) sortObjects();
    return movable_;
}

const StaticGrid& SteppingWorld::staticGrid() {
    // Has to run before gridStale_ is tested, because a sort sets that flag.
    if (movableStale_) sortObjects();
    if (gridStale_) {
        grid_.build(statics_);
        gridStale_ = false;
    }
    return grid_;
}

void SteppingWorld::updateAabbs() {
    // The forced refresh covers sleeping static colliders too, which the movable list leaves out.
    if (m_forceUpdateAllAabbs) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    for (btCollisionObject* o : movable())
        if (o->isActive()) updateSingleAabb(o);
}

void SteppingWorld::saveKinematicState(btScalar timeStep) {
    for (btCollisionObject* o : movable()) {
        btRigidBody* body = btRigidBody::upcast(o);
        if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
    }
}

void SteppingWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
    objectsChanged();
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
}

void SteppingWorld::removeCollisionObject(btCollisionObject* object) {
    objectsChanged();
    btDiscreteDynamicsWorld::removeCollisionObject(object);
}

void SteppingWorld::addRigidBody(btRigidBody* body) {
    objectsChanged();
    btDiscreteDynamicsWorld::addRigidBody(body);
}

void SteppingWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    // The base call can come back through the virtual addCollisionObject and raise the version a
    // second time, so compare versions for a difference and don't count objects by them.
    objectsChanged();
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
}

void SteppingWorld::removeRigidBody(btRigidBody* body) {
    objectsChanged();
    btDiscreteDynamicsWorld::removeRigidBody(body);
}

}  // namespace engine::physics_detail
