// Ray casts, sphere casts and overlap tests against the world.

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/log.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/moving_boxes.h"
#include "engine/physics/physics_bullet_parts.h"
#include "engine/physics/physics_queries.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/ray_clearance.h"
#include "engine/physics/triangle_columns.h"

namespace engine {

using namespace physics_detail;

namespace physics_detail {

namespace {
constexpr float kLongestQuery = 1.0e5f;  // m; an "infinite" ray stops here

// Whether a Bullet object can be hit by a query with these settings.
bool queryable(const btBroadphaseProxy* proxy, std::uint32_t mask, const btCollisionObject* exclude) {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const Entity* e = PhysicsWorld::entityOf(obj);
    if (!e || obj == exclude || e->kind == Entity::Kind::Trigger) return false;
    return (static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
}

using IgnoreFn = std::function<bool(const Collider&)>;

// Whether a collider is outside the mask or one the caller wants passed through.
bool skipped(const ColliderRecord& c, std::uint32_t mask, const IgnoreFn* ignore) {
    if (!((mask >> c.layer) & 1u)) return true;
    return ignore && *ignore && (*ignore)(*c.collider);
}

// The collider that a hit on child `index` of an object stands for.
ColliderRecord* hitCollider(const btCollisionObject* obj, const btCollisionWorld::LocalShapeInfo* info) {
    const Entity* e = PhysicsWorld::entityOf(obj);
    if (!e) return nullptr;
    if (e->kind != Entity::Kind::Body) return e->collider;
    const int index = info ? info->m_triangleIndex : -1;
    for (ColliderRecord* c : e->body->children)
        if (c->childIndex == index) return c;
    return e->body->children.size() == 1 ? e->body->children[0] : nullptr;
}

// Exact ray against a box in its own frame (slab test): Bullet's iterative
// ray-versus-convex test loses the hit on very large boxes such as a 3 km road
// slab. Returns the entry fraction in (0, 1], or a negative value for no hit (a
// ray starting inside does not hit, as for every convex shape).
float rayBoxFraction(const btVector3& from, const btVector3& to, const btVector3& half, btVector3& normal) {
    const btVector3 d = to - from;
    float enter = -INFINITY, leave = INFINITY;
    int axis = -1;
    float side = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (from[i] < -half[i] || from[i] > half[i]) return -1.0f;
            continue;
        }
        float t0 = (-half[i] - from[i]) / d[i], t1 = (half[i] - from[i]) / d[i];
        float s = -1.0f;  // entering through the low face
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1.0f;
        }
        if (t0 > enter) {
            enter = t0;
            axis = i;
            side = s;
        }
        leave = std::min(leave, t1);
    }
    if (axis < 0 || enter > leave || enter <= 0.0f || enter > 1.0f) return -1.0f;
    normal = btVector3(0, 0, 0);
    normal[axis] = side;
    return enter;
}

struct RayCallback : btCollisionWorld::RayResultCallback {
    std::uint32_t mask = 0xffffffffu;
    const btCollisionObject* exclude = nullptr;
    const IgnoreFn* ignore = nullptr;
    btVector3 normal{0, 0, 1};
    ColliderRecord* collider = nullptr;
    btVector3 from{0, 0, 0}, to{0, 0, 0};
    // The closest static box, found outside Bullet's tests (merged in castRay).
    mutable float boxFraction = 2.0f;
    mutable btVector3 boxNormal{0, 0, 1};
    mutable ColliderRecord* boxCollider = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!queryable(proxy, mask, exclude)) return false;
        // Static boxes are answered exactly here and skipped by Bullet.
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const Entity* e = PhysicsWorld::entityOf(obj);
        if (e->kind != Entity::Kind::Static || obj->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
        const auto* box = static_cast<const btBoxShape*>(obj->getCollisionShape());
        const btTransform& t = obj->getWorldTransform();
        btVector3 n;
        const float f = rayBoxFraction(t.invXform(from), t.invXform(to), box->getHalfExtentsWithMargin(), n);
        if (f > 0.0f && f < boxFraction && !skipped(*e->collider, mask, ignore)) {
            boxFraction = f;
            boxNormal = t.getBasis() * n;
            boxCollider = e->collider;
        }
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        ColliderRecord* c = hitCollider(r.m_collisionObject, r.m_localShapeInfo);
        // Children of a body on layers outside the mask (or ignored) are passed through.
        if (!c || skipped(*c, mask, ignore)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        collider = c;
        return r.m_hitFraction;
    }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    std::uint32_t mask = 0xffffffffu;
    const btCollisionObject* exclude = nullptr;
    const IgnoreFn* ignore = nullptr;
    btVector3 normal{0, 0, 1}, point{0, 0, 0};
    ColliderRecord* collider = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return queryable(proxy, mask, exclude); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        ColliderRecord* c = hitCollider(r.m_hitCollisionObject, r.m_localShapeInfo);
        if (!c || skipped(*c, mask, ignore)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        point = r.m_hitPointLocal;
        collider = c;
        return r.m_hitFraction;
    }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    std::uint32_t mask = 0xffffffffu;
    const btCollisionObject* self = nullptr;
    std::vector<ColliderRecord*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return queryable(proxy, mask, nullptr); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0.0f) return 0;
        const bool firstIsSelf = w0->getCollisionObject() == self;
        const btCollisionObject* other = firstIsSelf ? w1->getCollisionObject() : w0->getCollisionObject();
        btCollisionWorld::LocalShapeInfo info{-1, firstIsSelf ? index1 : index0};
        ColliderRecord* c = hitCollider(other, &info);
        if (c && ((mask >> c->layer) & 1u)) found.push_back(c);
        return 0;
    }
};

bool validRay(const glm::vec3& origin, const glm::vec3& direction, float& maxDistance, glm::vec3& unit) {
    if (!finite(origin) || !finite(direction) || std::isnan(maxDistance) || maxDistance <= 0.0f) return false;
    const float len = glm::length(direction);
    if (!(len > 1e-12f)) return false;
    unit = direction / len;
    maxDistance = std::min(maxDistance, kLongestQuery);
    return true;
}

void fill(RaycastHit& hit, const glm::vec3& point, const btVector3& normal, float distance, ColliderRecord* c) {
    hit.point = point;
    const glm::vec3 n = toGlm(normal);
    hit.normal = glm::dot(n, n) > 0.0f ? glm::normalize(n) : glm::vec3(0.0f, 1.0f, 0.0f);
    hit.distance = distance;
    hit.collider = c->collider;
    hit.rigidbody = c->owner ? c->owner->body : nullptr;
}

void prepare(RayCallback& cb, const btVector3& from, const btVector3& to, std::uint32_t mask,
             const btCollisionObject* exclude, const IgnoreFn* ignore) {
    cb.mask = mask;
    cb.exclude = exclude;
    cb.ignore = ignore;
    cb.from = from;
    cb.to = to;
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
}

// The closest of the callback's hits (Bullet's and the static boxes') into `hit`.
bool finish(RayCallback& cb, const glm::vec3& origin, const glm::vec3& unit, float maxDistance, RaycastHit& hit) {
    if (cb.boxCollider && (!cb.collider || cb.boxFraction < cb.m_closestHitFraction)) {
        cb.collider = cb.boxCollider;
        cb.normal = cb.boxNormal;
        cb.m_closestHitFraction = cb.boxFraction;
    }
    if (!cb.collider) return false;
    fill(hit, origin + unit * (maxDistance * cb.m_closestHitFraction), cb.normal, maxDistance * cb.m_closestHitFraction,
         cb.collider);
    return true;
}
}  // namespace

namespace {
// Where a ray from..to first enters a box, as a share of its length (0 when it
// starts inside); past 1 when it never does.
float entryFraction(const btVector3& from, const btVector3& to, const btVector3& lo, const btVector3& hi) {
    float enter = 0.0f, leave = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = to[i] - from[i];
        if (d == 0.0f) {
            if (from[i] < lo[i] || from[i] > hi[i]) return 2.0f;
            continue;
        }
        float t0 = (lo[i] - from[i]) / d, t1 = (hi[i] - from[i]) / d;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter <= leave ? enter : 2.0f;
}

// The objects the broadphase finds along a ray and the ray's callback wants
// tested (asked once each, in the broadphase's order, as Bullet's own ray test
// asks), with where the ray enters each one's box.
struct AlongRay : btBroadphaseRayCallback {
    struct Object {
        float enter;
        int order;
        btCollisionObject* object;
    };
    AlongRay(const btVector3& rayFrom, const btVector3& rayTo, RayCallback& callback)
        : from(rayFrom), to(rayTo), cb(&callback) {
        btVector3 dir = to - from;
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb->needsCollision(o->getBroadphaseHandle())) return true;
        found.push_back({entryFraction(from, to, proxy->m_aabbMin, proxy->m_aabbMax), static_cast<int>(found.size()), o});
        return true;
    }
    btVector3 from, to;
    RayCallback* cb;
    std::vector<Object> found;
};

// A hit on an object lies in its box, which Bullet keeps a contact distance
// (2 cm) larger than the shape; this share of the ray is far less than that.
constexpr float kEntrySlack = 1e-5f;
}  // namespace

bool castRay(btCollisionWorld& world, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
             std::uint32_t mask, const btCollisionObject* exclude, RaycastHit& hit, const IgnoreFn* ignore) {
    glm::vec3 unit;
    if (!validRay(origin, direction, maxDistance, unit)) return false;
    const btVector3 from = toBt(origin), to = toBt(origin + unit * maxDistance);
    RayCallback cb;
    prepare(cb, from, to, mask, exclude, ignore);
    // The objects are tested nearest box first, and none whose box the ray
    // enters only beyond the closest hit so far: it could not be hit nearer
    // (a sight ray that meets the car ahead need not test the wall behind it).
    // The closest hit is the one Bullet's walk finds in its own order.
    AlongRay along(from, to, cb);
    world.getBroadphase()->rayTest(from, to, along);
    std::stable_sort(along.found.begin(), along.found.end(),
                     [](const AlongRay::Object& x, const AlongRay::Object& y) { return x.enter < y.enter; });
    const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    for (const AlongRay::Object& f : along.found) {
        if (cb.m_closestHitFraction == 0.0f || f.enter > cb.m_closestHitFraction + kEntrySlack) break;
        if (rayPassesClear(*f.object->getCollisionShape(), f.object->getWorldTransform(), from, to)) continue;
        btCollisionWorld::rayTestSingle(fromT, toT, f.object, f.object->getCollisionShape(), f.object->getWorldTransform(), cb);
    }
    return finish(cb, origin, unit, maxDistance, hit);
}

bool castShortRay(SteppingWorld& world, const MovingBoxes& moving, const glm::vec3& origin, const glm::vec3& direction,
                  float maxDistance, std::uint32_t mask, const btCollisionObject* exclude, RaycastHit& hit) {
    glm::vec3 unit;
    if (!validRay(origin, direction, maxDistance, unit)) return false;
    const btVector3 from = toBt(origin), to = toBt(origin + unit * maxDistance);
    RayCallback cb;
    prepare(cb, from, to, mask, exclude, nullptr);
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    // Each object whose box the ray's box meets is tested as Bullet's own ray walk
    // tests it; the closest hit is the same, whichever order they come in.
    const auto test = [&](btCollisionObject* o) {
        if (cb.m_closestHitFraction == 0.0f) return;
        btBroadphaseProxy* p = o->getBroadphaseHandle();
        if (!p || !boxesOverlap(lo, hi, p->m_aabbMin, p->m_aabbMax) || !cb.needsCollision(p)) return;
        if (const TriangleColumns* columns = columnsOf(*o->getCollisionShape()); columns && columns->rayTest(from, to, *o, cb))
            return;
        btCollisionWorld::rayTestSingle(fromT, toT, o, o->getCollisionShape(), o->getWorldTransform(), cb);
    };
    if (!world.staticGrid().forEachNear(lo, hi, test)) return castRay(world, origin, direction, maxDistance, mask, exclude, hit);
    moving.forEachNear(lo, hi, test);
    return finish(cb, origin, unit, maxDistance, hit);
}

}  // namespace physics_detail

bool PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask, const ColliderFilter& ignore) {
    sync();
    refreshAabbs();
    return castRay(bt_->world, origin, direction, maxDistance, static_cast<std::uint32_t>(mask.value), nullptr, hit,
                   ignore ? &ignore : nullptr);
}

bool PhysicsWorld::sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                              float maxDistance, LayerMask mask, const ColliderFilter& ignore) {
    glm::vec3 unit;
    if (!validRay(origin, direction, maxDistance, unit) || !std::isfinite(radius) || radius <= 0.0f) return false;
    sync();
    refreshAabbs();
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), toBt(origin));
    const btTransform to(btQuaternion::getIdentity(), toBt(origin + unit * maxDistance));
    SweepCallback cb;
    cb.mask = static_cast<std::uint32_t>(mask.value);
    cb.ignore = ignore ? &ignore : nullptr;
    bt_->world.convexSweepTest(&sphere, from, to, cb);
    if (!cb.collider) return false;
    fill(hit, toGlm(cb.point), cb.normal, maxDistance * cb.m_closestHitFraction, cb.collider);
    return true;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const glm::vec3& center, float radius, LayerMask mask) {
    if (!finite(center) || !std::isfinite(radius) || radius <= 0.0f) return {};
    sync();
    refreshAabbs();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    OverlapCallback cb;
    cb.mask = static_cast<std::uint32_t>(mask.value);
    cb.self = &probe;
    bt_->world.contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(), [](auto* a, auto* b) { return a->id < b->id; });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    std::vector<Collider*> out;
    out.reserve(cb.found.size());
    for (ColliderRecord* c : cb.found) out.push_back(c->collider);
    return out;
}

}  // namespace engine
