// Continuous collision for fast bodies. A step checks for contacts only where
// the bodies end up: a body that covers more than a fraction of its own
// thickness in one step can land deep inside a wall, where the solver pushes it
// out through the nearest face (over the top, or out of the far side), or
// beyond a thin wall without touching it at all.
//
// Bullet's own continuous mode sweeps a sphere from the centre of mass, and only
// for bodies whose whole shape is convex; ours are compounds. Its sphere also
// stops the centre, not the surface: a car's nose would still end up a metre
// and more inside the wall. So after Bullet's step each fast body's convex
// shapes are swept along the step's motion, and a body that would have gone
// deeper into something than it may move in a step unswept is put back to that
// depth. Its velocity is left alone: the next step finds it touching and the
// solver, and the collision report, handle the impact as usual, with the
// approach speed.
//
// It is not put back to where it first touched: a rounded nose touches first
// at one point, and the solver would stop the whole car at that point and
// swing it round. At the depth an unswept step would reach, the contact is
// the face that meets the wall. That depth is at most a quarter of the body's
// thinnest extent, so the way out of the surface is still the way it came.

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <LinearMath/btAabbUtil2.h>
#include <LinearMath/btTransformUtil.h>

#include "engine/physics/moving_boxes.h"
#include "engine/physics/physics_bullet_parts.h"
#include "engine/physics/physics_sweep.h"
#include "engine/physics/physics_world.h"

namespace engine {

using namespace physics_detail;

namespace physics_detail {

namespace {

// Sweeping starts once a step moves a body by this share of its thinnest extent.
constexpr float kSweepShare = 0.25f;
constexpr float kMinSweepMotion = 0.001f;  // m

// How far along the step's motion a body may go: up to where it is `allowed`
// deep into the first thing in its way, as the step's contacts would see it.
// Its own shapes, triggers and pairs the filters keep apart do not count, and
// neither does a surface that the motion would not take it deeper into than
// that (it slides along the ground, or it already touches and the contact
// there handles it).
struct DeepestAllowed : btCollisionWorld::ConvexResultCallback {
    DeepestAllowed(btCollisionObject& self, const btVector3& motion, float allowed, btOverlappingPairCache& pairs,
                   btDispatcher& dispatcher)
        : self_(&self), motion_(motion), allowed_(allowed), pairs_(&pairs), dispatcher_(&dispatcher) {}

    float fraction = 1.0f;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (other == self_ || !other->hasContactResponse()) return false;
        if (!ConvexResultCallback::needsCollision(proxy)) return false;
        if (!pairs_->needsBroadphaseCollision(proxy, self_->getBroadphaseHandle())) return false;
        return dispatcher_->needsCollision(self_, other);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (r.m_hitCollisionObject == self_) return 1.0f;
        const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                               : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        const float approach = -n.dot(motion_);  // depth the whole step's motion would take it in
        if (approach <= allowed_) return 1.0f;
        fraction = std::min(fraction, r.m_hitFraction + allowed_ / approach);
        return r.m_hitFraction;
    }

private:
    btCollisionObject* self_;
    btVector3 motion_;
    float allowed_;
    btOverlappingPairCache* pairs_;
    btDispatcher* dispatcher_;
};

// A sweep that stays this far from a triangle's plane never touches the
// triangle: Bullet's cast reports a hit only within a millimetre or so.
constexpr float kClearOfPlane = 0.02f;  // m, beyond the margins

// A convex shape on its way from one pose to another, for bounds of how far it
// reaches along any direction on the way: its origin moves on a straight line,
// and turning moves none of its points by more than the angle turned times the
// point's distance from the origin.
struct SweptShape {
    const btConvexShape* shape;
    btTransform from;
    btVector3 toOrigin;
    float turned;  // the angle it turns through, rad

    // The least value of n . x over the shape's points x on the way (n a unit vector).
    float lowest(const btVector3& n) const {
        if (slack < 0.0f) slack = turned * shape->getAngularMotionDisc() + shape->getMargin();
        const btVector3 local = shape->localGetSupportingVertexWithoutMargin(-(n * from.getBasis()));
        return std::min(n.dot(from.getOrigin()), n.dot(toOrigin)) + n.dot(from.getBasis() * local) - slack;
    }

    mutable float slack = -1.0f;  // the turn's reach plus the shape's margin, m (found when first needed)
};

// Whether a swept shape may touch any triangle of a triangle mesh object. The
// road under a car mostly lies wholly below the car's hull through a step (the
// wheels hold the hull up), and Bullet's cast against each such triangle costs
// as much as a whole contact, only to find nothing; so a triangle is cast
// against only when the swept hull reaches its plane or near it, and a mesh none
// of whose triangles it reaches is left out. lo..hi holds the whole sweep.
bool mayTouchMesh(const btCollisionObject& o, const SweptShape& swept, const btVector3& lo, const btVector3& hi) {
    const btCollisionShape* shape = o.getCollisionShape();
    if (shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return true;
    struct Planes : btTriangleCallback {
        const SweptShape* swept = nullptr;
        btTransform toWorld;
        float gap = 0.0f;
        bool touches = false;
        void processTriangle(btVector3* t, int, int) override {
            if (touches) return;
            const btVector3 a = toWorld(t[0]);
            btVector3 n = (toWorld(t[1]) - a).cross(toWorld(t[2]) - a);
            const float area = n.length();
            if (!(area > 1e-12f)) {  // no plane to judge by
                touches = true;
                return;
            }
            n /= area;
            const float plane = n.dot(a);
            if (swept->lowest(n) - plane > gap) return;    // wholly in front
            if (plane + swept->lowest(-n) > gap) return;   // wholly behind
            touches = true;
        }
    } planes;
    planes.swept = &swept;
    planes.toWorld = o.getWorldTransform();
    planes.gap = shape->getMargin() + kClearOfPlane;
    const btVector3 grow(planes.gap, planes.gap, planes.gap);
    btVector3 localLo, localHi;
    btTransformAabb(lo - grow, hi + grow, 0.0f, o.getWorldTransform().inverse(), localLo, localHi);
    static_cast<const btConcaveShape*>(shape)->processAllTriangles(&planes, localLo, localHi);
    return planes.touches;
}

constexpr int kSweepColumns = 16;  // a fast car's step spans a few columns of the static grid

// Sweeps a convex shape as the world's convexSweepTest does, but finds the
// objects in its way through the static grid and the moving boxes instead of the
// world's tree. DeepestAllowed keeps the least fraction of every hit it is given
// and never narrows what it is given (its closest fraction stays 1), so the order
// the objects come in does not change the answer; each is tested once.
void sweepNear(SteppingWorld& world, const MovingBoxes& moving, const btConvexShape& shape, const btTransform& from,
               const btTransform& to, DeepestAllowed& sweep, std::vector<btCollisionObject*>& found) {
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(from, to, 1.0f, linear, angular);
    btVector3 shapeLo, shapeHi;  // the shape turning through the step, about its origin
    shape.calculateTemporalAabb(btTransform(from.getRotation()), btVector3(0, 0, 0), angular, 1.0f, shapeLo, shapeHi);
    btVector3 lo = from.getOrigin(), hi = lo;
    lo.setMin(to.getOrigin());
    hi.setMax(to.getOrigin());
    lo += shapeLo;
    hi += shapeHi;
    const SweptShape swept{&shape, from, to.getOrigin(), angular.length()};
    found.clear();
    const auto collect = [&](btCollisionObject* o) {
        const btBroadphaseProxy* p = o->getBroadphaseHandle();
        if (p && boxesOverlap(lo, hi, p->m_aabbMin, p->m_aabbMax)) found.push_back(o);
    };
    if (!world.staticGrid().forEachNear(lo, hi, collect, kSweepColumns)) {
        world.convexSweepTest(&shape, from, to, sweep);
        return;
    }
    moving.forEachNear(lo, hi, collect);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (btCollisionObject* o : found)
        if (sweep.needsCollision(o->getBroadphaseHandle()) && mayTouchMesh(*o, swept, lo, hi))
            btCollisionWorld::objectQuerySingle(&shape, from, to, o, o->getCollisionShape(), o->getWorldTransform(), sweep, 0.0f);
}

}  // namespace

float sweepThreshold(const btCompoundShape& shape) {
    if (shape.getNumChildShapes() == 0) return 0.0f;
    // The children's boxes: the compound's own box carries a margin of its own.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int i = 0; i < shape.getNumChildShapes(); ++i) {
        btVector3 childLo, childHi;
        shape.getChildShape(i)->getAabb(shape.getChildTransform(i), childLo, childHi);
        lo.setMin(childLo);
        hi.setMax(childHi);
    }
    const btVector3 extent = hi - lo;
    const float thinnest = std::min({extent.x(), extent.y(), extent.z()});
    return std::max(kMinSweepMotion, kSweepShare * thinnest);
}

}  // namespace physics_detail

void PhysicsWorld::rememberStepStarts() {
    for (auto& rec : bodies_) {
        rec->rebuildBase.valid = false;  // the step moves it on
        if (rec->inWorld && !rec->kinematic) rec->stepStart = rec->rb->getWorldTransform();
    }
}

void PhysicsWorld::sweepFastBodies() {
    SteppingWorld& world = bt_->world;
    thread_local MovingBoxes moving;
    thread_local std::vector<btCollisionObject*> found;
    bool movingCurrent = false;  // built for the boxes as they are now
    for (auto& rec : bodies_) {
        BodyRecord& b = *rec;
        if (!b.inWorld || b.kinematic || !b.compound) continue;
        btRigidBody& rb = *b.rb;
        const float threshold = rb.getCcdMotionThreshold();
        const btTransform from = b.stepStart;
        const btTransform to = rb.getWorldTransform();
        const btVector3 motion = to.getOrigin() - from.getOrigin();
        if (threshold <= 0.0f || motion.length2() <= threshold * threshold) continue;
        float fraction = 1.0f;
        for (int i = 0; i < b.compound->getNumChildShapes(); ++i) {
            const btCollisionShape* child = b.compound->getChildShape(i);
            if (!child->isConvex()) continue;
            const btTransform& local = b.compound->getChildTransform(i);
            DeepestAllowed sweep(rb, motion, threshold, *world.getPairCache(), *world.getDispatcher());
            // The layer a child collides as (see childShapesCollide).
            const int layer = child->getUserIndex();
            sweep.m_collisionFilterGroup = layer >= 0 && layer < 32 ? static_cast<int>(1u << layer) : b.group;
            sweep.m_collisionFilterMask = layer >= 0 && layer < 32 ? child->getUserIndex2() : b.mask;
            if (!movingCurrent) {
                moving.build(world.movable());
                movingCurrent = true;
            }
            sweepNear(world, moving, *static_cast<const btConvexShape*>(child), from * local, to * local, sweep, found);
            fraction = std::min(fraction, sweep.fraction);
        }
        if (fraction >= 1.0f) continue;
        btVector3 linear, angular;
        btTransformUtil::calculateVelocity(from, to, 1.0f, linear, angular);
        btTransform reached;
        btTransformUtil::integrateTransform(from, linear, angular, fraction, reached);
        rb.setWorldTransform(reached);
        rb.setInterpolationWorldTransform(reached);
        world.updateSingleAabb(&rb);
        movingCurrent = false;
    }
}

}  // namespace engine
