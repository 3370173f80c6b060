#pragma once
// Whether a ray passes clear of a shape, cheaply and without doubt (engine
// internal): Bullet tests a ray against a convex hull by closing in on it with
// GJK, tens of thousands of instructions for a car's hull, just to learn that a
// ray through the corner of the hull's box misses.

#include <btBulletDynamicsCommon.h>

namespace engine::physics_detail {

// True only when the segment from..to (world) stays clear of every part of the
// shape placed at `world` by more than Bullet's ray tests could ever count as a
// hit; false when it may touch, or for a shape this cannot judge (Bullet's own
// test decides then).
bool rayPassesClear(const btCollisionShape& shape, const btTransform& world, const btVector3& from, const btVector3& to);

}  // namespace engine::physics_detail
