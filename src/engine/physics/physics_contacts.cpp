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

// To every component of the receiver that takes callbacks, as the list stood
// before the first call (a report may add or remove components).
template <class Call>
void deliver(SceneObject& receiver, const Call& call) {
    constexpr std::size_t kInline = 16;
    const auto& list = receiver.components();
    Component* inlineTargets[kInline];
    std::vector<Component*> manyTargets;
    Component** targets = inlineTargets;
    if (list.size() > kInline) {
        manyTargets.resize(list.size());
        targets = manyTargets.data();
    }
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) targets[i] = list[i].get();
    for (std::size_t i = 0; i < n; ++i)
        if (targets[i]->receivesCallbacks()) call(*targets[i]);
}

}  // namespace

void PhysicsWorld::collectAndDispatchContacts() {
    // Lent out for this step: a report that steps the world again gets buffers of its own.
    std::unique_ptr<ContactStep> step = contacts_ ? std::move(contacts_) : std::make_unique<ContactStep>();
    step->clear();
    collectContacts(*step);
    diffContacts(*step);
    dispatchContacts(*step);
    contacts_ = std::move(step);
}

void PhysicsWorld::collectContacts(ContactStep& step) {
    btCollisionDispatcher& dispatcher = bt_->dispatcher;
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
            ContactStep::Raw rc;
            rc.a = firstIsA ? c0->id : c1->id;
            rc.b = firstIsA ? c1->id : c0->id;
            rc.trigger = trigger;
            rc.point.point = (toGlm(pt.getPositionWorldOnA()) + toGlm(pt.getPositionWorldOnB())) * 0.5f;
            rc.point.normal = firstIsA ? n : -n;
            rc.point.separation = pt.getDistance();
            rc.impulseOnA = trigger ? glm::vec3(0.0f) : (firstIsA ? impulseOn0 : -impulseOn0);
            step.raw.push_back(rc);
        }
    }
    // Merge per pair; stable so the contacts of a pair keep Bullet's (deterministic) order.
    std::stable_sort(step.raw.begin(), step.raw.end(), [](const ContactStep::Raw& x, const ContactStep::Raw& y) {
        return x.a != y.a ? x.a < y.a : x.b < y.b;
    });
    const auto& raw = step.raw;
    for (std::size_t i = 0; i < raw.size();) {
        std::size_t j = i;
        while (j < raw.size() && raw[j].a == raw[i].a && raw[j].b == raw[i].b) ++j;
        step.pairs.push_back({raw[i].a, raw[i].b, raw[i].trigger, i, j - i});
        i = j;
    }
}

void PhysicsWorld::diffContacts(ContactStep& step) {
    // Both lists are sorted by pair: one merge gives exits, enters and stays in pair order.
    using Kind = ContactStep::Kind;
    touchingNext_.clear();
    std::size_t i = 0, j = 0;
    const auto& pairs = step.pairs;
    while (i < touching_.size() || j < pairs.size()) {
        const PairKey now = j < pairs.size() ? PairKey{pairs[j].a, pairs[j].b, pairs[j].trigger} : PairKey{};
        if (j == pairs.size() || (i < touching_.size() && touching_[i] < now)) {
            step.events.push_back({Kind::Exit, touching_[i].a, touching_[i].b, touching_[i].trigger, nullptr});
            ++i;
            continue;
        }
        touchingNext_.push_back(now);
        if (i == touching_.size() || now < touching_[i]) {
            step.events.push_back({Kind::Enter, now.a, now.b, now.trigger, &pairs[j]});
        } else {
            if (!now.trigger) step.events.push_back({Kind::Stay, now.a, now.b, now.trigger, &pairs[j]});
            ++i;
        }
        ++j;
    }
    std::swap(touching_, touchingNext_);
}

void PhysicsWorld::dispatchContacts(const ContactStep& step) {
    using Kind = ContactStep::Kind;
    for (const ContactStep::Event& ev : step.events) {
        // Reports earlier in this list may have removed colliders: look them up each time.
        auto ia = colliderIds_.find(ev.a), ib = colliderIds_.find(ev.b);
        if (ia == colliderIds_.end() || ib == colliderIds_.end()) continue;
        ColliderRecord& ca = *ia->second;
        ColliderRecord& cb = *ib->second;
        if (ev.trigger) {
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
        if (ev.pair) {
            forA.contacts.reserve(ev.pair->count);
            forB.contacts.reserve(ev.pair->count);
            for (std::size_t k = 0; k < ev.pair->count; ++k) {
                const ContactStep::Raw& rc = step.raw[ev.pair->first + k];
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
