// Contact bookkeeping: manifolds are read after the step, merged per collider
// pair, compared with the previous step and reported in pair order.

#include <algorithm>
#include <functional>

#include "engine/physics/bullet_math.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_bullet_parts.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {

using namespace physics_detail;

namespace {

// Manifolds keep points up to a few centimetres apart; only closer ones count as
// touching, and those that are further but that the solver pushed on: a body
// closing fast is stopped by such a point a step before it touches, and that
// step's approach speed is the impact.
constexpr float kTouching = 0.01f;

ColliderRecord* colliderAt(const Entity& e, int index) {
    if (e.kind != Entity::Kind::Body) return e.collider;
    const auto& children = e.body->children;
    for (ColliderRecord* c : children)
        if (c->childIndex == index) return c;
    // A compound of one child may report no index.
    return children.size() == 1 ? children[0] : nullptr;
}

struct RawContact {
    std::uint64_t a, b;   // collider ids, a < b
    bool trigger;
    ContactPoint point;   // normal into a; colliders left empty here
    glm::vec3 impulseOnA;
};

// The body a collider reports with (its owner), or null for a static one.
RigidBody* bodyOf(const ColliderRecord& c) { return c.owner ? c.owner->body : nullptr; }

glm::vec3 velocityOf(const ColliderRecord& c) {
    const BodyRecord* b = c.owner;
    if (!b || !b->rb) return glm::vec3(0.0f);
    // Kinematic bodies move by targets: their velocity of this step is Bullet's.
    return b->kinematic ? toGlm(b->rb->getLinearVelocity()) : b->preVelocity;
}

SceneObject& receiverOf(const ColliderRecord& c) {
    return c.owner ? c.owner->body->object() : c.collider->object();
}

void deliver(SceneObject& receiver, const std::function<void(Component&)>& call) {
    std::vector<Component*> targets;
    targets.reserve(receiver.components().size());
    for (const auto& c : receiver.components()) targets.push_back(c.get());
    for (Component* c : targets)
        if (c->receivesCallbacks()) call(*c);
}

}  // namespace

void PhysicsWorld::collectAndDispatchContacts() {
    btCollisionDispatcher& dispatcher = bt_->dispatcher;
    std::vector<RawContact> raw;
    std::vector<PairKey> now;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const Entity* e0 = entityOf(m->getBody0());
        const Entity* e1 = entityOf(m->getBody1());
        if (!e0 || !e1) continue;
        const bool trigger = e0->kind == Entity::Kind::Trigger || e1->kind == Entity::Kind::Trigger;
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            const bool pushed = !trigger && pt.getAppliedImpulse() > 0.0f;
            if (pt.getDistance() > (trigger ? 0.0f : kTouching) && !pushed) continue;
            const ColliderRecord* c0 = colliderAt(*e0, pt.m_index0);
            const ColliderRecord* c1 = colliderAt(*e1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool firstIsA = c0->id < c1->id;
            // The normal points from body 1 into body 0.
            const glm::vec3 n = toGlm(pt.m_normalWorldOnB);
            const glm::vec3 impulseOn0 = n * pt.m_appliedImpulse + toGlm(pt.m_lateralFrictionDir1) * pt.m_appliedImpulseLateral1 +
                                         toGlm(pt.m_lateralFrictionDir2) * pt.m_appliedImpulseLateral2;
            RawContact rc;
            rc.a = firstIsA ? c0->id : c1->id;
            rc.b = firstIsA ? c1->id : c0->id;
            rc.trigger = trigger;
            rc.point.point = (toGlm(pt.getPositionWorldOnA()) + toGlm(pt.getPositionWorldOnB())) * 0.5f;
            rc.point.normal = firstIsA ? n : -n;
            rc.point.separation = pt.getDistance();
            rc.impulseOnA = trigger ? glm::vec3(0.0f) : (firstIsA ? impulseOn0 : -impulseOn0);
            raw.push_back(rc);
        }
    }
    // Merge per pair; stable so the contacts of a pair keep Bullet's (deterministic) order.
    std::stable_sort(raw.begin(), raw.end(), [](const RawContact& x, const RawContact& y) {
        return x.a != y.a ? x.a < y.a : x.b < y.b;
    });
    struct PairData {
        PairKey key;
        std::size_t first, count;
    };
    std::vector<PairData> pairs;
    for (std::size_t i = 0; i < raw.size();) {
        std::size_t j = i;
        while (j < raw.size() && raw[j].a == raw[i].a && raw[j].b == raw[i].b) ++j;
        pairs.push_back({PairKey{raw[i].a, raw[i].b, raw[i].trigger}, i, j - i});
        now.push_back(pairs.back().key);
        i = j;
    }

    enum class Kind { Enter, Stay, Exit };
    struct Event {
        Kind kind;
        PairKey key;
        const PairData* data;  // null for exits
    };
    std::vector<Event> events;
    {
        std::size_t i = 0, j = 0;
        while (i < touching_.size() || j < pairs.size()) {
            if (j == pairs.size() || (i < touching_.size() && touching_[i] < pairs[j].key)) {
                events.push_back({Kind::Exit, touching_[i], nullptr});
                ++i;
            } else if (i == touching_.size() || pairs[j].key < touching_[i]) {
                events.push_back({Kind::Enter, pairs[j].key, &pairs[j]});
                ++j;
            } else {
                if (!pairs[j].key.trigger) events.push_back({Kind::Stay, pairs[j].key, &pairs[j]});
                ++i;
                ++j;
            }
        }
    }
    touching_ = std::move(now);

    for (const Event& ev : events) {
        // Reports earlier in this list may have removed colliders: look them up each time.
        auto ia = colliderIds_.find(ev.key.a), ib = colliderIds_.find(ev.key.b);
        if (ia == colliderIds_.end() || ib == colliderIds_.end()) continue;
        ColliderRecord& ca = *ia->second;
        ColliderRecord& cb = *ib->second;
        if (ev.key.trigger) {
            Collider& colA = *ca.collider;
            Collider& colB = *cb.collider;
            const bool enter = ev.kind == Kind::Enter;
            deliver(receiverOf(ca), [&](Component& c) { enter ? c.onTriggerEnter(colB) : c.onTriggerExit(colB); });
            deliver(receiverOf(cb), [&](Component& c) { enter ? c.onTriggerEnter(colA) : c.onTriggerExit(colA); });
            continue;
        }
        const glm::vec3 va = velocityOf(ca), vb = velocityOf(cb);
        Collision forA, forB;
        forA.collider = cb.collider;
        forA.rigidbody = bodyOf(cb);
        forA.thisCollider = ca.collider;
        forA.thisRigidbody = bodyOf(ca);
        forA.relativeVelocity = vb - va;
        forB.collider = ca.collider;
        forB.rigidbody = bodyOf(ca);
        forB.thisCollider = cb.collider;
        forB.thisRigidbody = bodyOf(cb);
        forB.relativeVelocity = va - vb;
        if (ev.data) {
            for (std::size_t k = 0; k < ev.data->count; ++k) {
                const RawContact& rc = raw[ev.data->first + k];
                ContactPoint p = rc.point;
                p.thisCollider = ca.collider;
                p.otherCollider = cb.collider;
                forA.contacts.push_back(p);
                p.normal = -p.normal;
                p.thisCollider = cb.collider;
                p.otherCollider = ca.collider;
                forB.contacts.push_back(p);
                forA.impulse += rc.impulseOnA;
            }
            forB.impulse = -forA.impulse;
        }
        SceneObject& ra = receiverOf(ca);
        SceneObject& rb = receiverOf(cb);
        switch (ev.kind) {
            case Kind::Enter:
                deliver(ra, [&](Component& c) { c.onCollisionEnter(forA); });
                deliver(rb, [&](Component& c) { c.onCollisionEnter(forB); });
                break;
            case Kind::Stay:
                deliver(ra, [&](Component& c) { c.onCollisionStay(forA); });
                deliver(rb, [&](Component& c) { c.onCollisionStay(forB); });
                break;
            case Kind::Exit:
                deliver(ra, [&](Component& c) { c.onCollisionExit(forA); });
                deliver(rb, [&](Component& c) { c.onCollisionExit(forB); });
                break;
        }
    }
}

}  // namespace engine
