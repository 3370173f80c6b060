#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_bullet_parts.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/physics_sweep.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"

namespace engine {

using namespace physics_detail;

namespace physics_detail {

bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    const auto* e0 = PhysicsWorld::entityOf(p0->m_clientObject);
    const auto* e1 = PhysicsWorld::entityOf(p1->m_clientObject);
    if (!e0 || !e1) return true;  // query objects of our own
    const BodyRecord* b0 = e0->body;
    const BodyRecord* b1 = e1->body;
    if (!b0 && !b1) return false;
    if (b0 == b1) return false;
    const bool trigger = e0->kind == Entity::Kind::Trigger || e1->kind == Entity::Kind::Trigger;
    const bool dynamic0 = b0 && !b0->kinematic && e0->kind == Entity::Kind::Body;
    const bool dynamic1 = b1 && !b1->kinematic && e1->kind == Entity::Kind::Body;
    if (!trigger && !dynamic0 && !dynamic1) return false;
    return true;
}

bool childShapesCollide(const btCollisionShape* a, const btCollisionShape* b) {
    const int la = a->getUserIndex(), lb = b->getUserIndex();
    if (la < 0 || la > 31 || lb < 0 || lb > 31) return true;
    const auto ma = static_cast<std::uint32_t>(a->getUserIndex2());
    const auto mb = static_cast<std::uint32_t>(b->getUserIndex2());
    return ((ma >> lb) & 1u) && ((mb >> la) & 1u);
}

BulletParts::BulletParts() {
    // Box against box has an algorithm of its own that gives whole faces already.
    dispatcher.registerCollisionCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &faceContacts);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CONVEX_HULL_SHAPE_PROXYTYPE, &faceContacts);
    dispatcher.registerCollisionCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE, CONVEX_HULL_SHAPE_PROXYTYPE, &faceContacts);
    // Only moving objects need their boxes refreshed each step: static colliders
    // are marked asleep and get a new box whenever they are placed, and so does a
    // sleeping body that is teleported or rebuilt.
    world.setForceUpdateAllAabbs(false);
}

}  // namespace physics_detail

namespace {
// Unique across worlds, so an owner remembered in another scene's world never passes for current.
std::uint64_t nextBodiesVersion() {
    static std::uint64_t counter = 0;
    return ++counter;
}

bool childPairCallback(const btCollisionShape* a, const btCollisionShape* b) { return childShapesCollide(a, b); }

btTransform rt(const Transform& t) { return toBt(t.position(), t.rotation()); }

// Contact materials. Colliders carry no material of their own, so every body and
// static collider gets the same: Bullet multiplies the two sides' friction, and
// 0.6 on both gives 0.36, a car shell or a barrel sliding on concrete or along a
// wall (tyres grip through the wheel model, not through this). Restitution 0: a
// crash is inelastic; the deformation, not a bounce, takes the energy.
constexpr float kContactFriction = 0.6f;
constexpr float kContactRestitution = 0.0f;
// Below these speeds (m/s, rad/s) for Bullet's two seconds a body may fall asleep.
// Bullet's own 0.8 and 1.0 would put a car creeping up to a junction to sleep;
// at 0.15 only what has really settled (a parked car, a fallen cone) sleeps.
constexpr float kSleepLinear = 0.15f;
constexpr float kSleepAngular = 0.15f;

// A body's compound of its colliders, with its inertia and collision bits.
struct BodyShape {
    std::unique_ptr<btCompoundShape> compound;
    btVector3 inertia{0, 0, 0};  // principal moments about the centre of mass, kg m^2
    std::uint32_t group = 0, mask = 0;
};

BodyShape buildBodyShape(BodyRecord& b, float mass, const glm::vec3& com, const CollisionMatrix& matrix) {
    // Children in collider id order, so a rebuilt body has the same compound.
    std::sort(b.children.begin(), b.children.end(), [](auto* x, auto* y) { return x->id < y->id; });
    BodyShape out;
    out.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
    float totalVolume = 0.0f;
    for (ColliderRecord* c : b.children)
        if (c->built.shape) totalVolume += std::max(c->built.volume, 1e-9f);
    const btTransform toCom(btQuaternion::getIdentity(), toBt(-com));
    for (ColliderRecord* c : b.children) {
        c->childIndex = -1;
        if (!c->built.shape) continue;
        const btTransform local = toCom * toBt(c->relPosition, c->relRotation) *
                                  btTransform(btQuaternion::getIdentity(), toBt(c->built.offset));
        c->childIndex = out.compound->getNumChildShapes();
        out.compound->addChildShape(local, c->built.shape.get());
        const std::uint32_t row = matrix.mask(c->layer);
        c->built.shape->setUserIndex(c->layer);
        c->built.shape->setUserIndex2(static_cast<int>(row));
        out.group |= 1u << c->layer;
        out.mask |= row;
        // Inertia of the child about its own origin, turned into the body frame and
        // moved to the centre of mass (parallel axes). Mass is shared by volume.
        const float m = mass * std::max(c->built.volume, 1e-9f) / totalVolume;
        btVector3 li;
        c->built.shape->calculateLocalInertia(m, li);
        const btMatrix3x3& R = local.getBasis();
        const btVector3& d = local.getOrigin();
        for (int k = 0; k < 3; ++k) {
            float ik = 0.0f;
            for (int j = 0; j < 3; ++j) ik += R[k][j] * R[k][j] * li[j];
            out.inertia[k] += ik + m * (d.length2() - d[k] * d[k]);
        }
    }
    if (out.compound->getNumChildShapes() == 0) {
        const int layer = b.body->object().layer();
        out.group = 1u << layer;
        out.mask = matrix.mask(layer);
        out.inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;  // a solid ball of 0.5 m
    }
    // A thin or point-like child would give a zero moment, and Bullet an infinite spin.
    for (int k = 0; k < 3; ++k) out.inertia[k] = std::max(out.inertia[k], 1e-6f * mass);
    return out;
}
}  // namespace

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(&scene), bt_(std::make_unique<BulletParts>()) {
    // Gravity is applied by us before the step (so wheels see it); Bullet's stays 0.
    bt_->world.setGravity(btVector3(0, 0, 0));
    bt_->world.getDispatchInfo().m_deterministicOverlappingPairs = true;
    bt_->world.getPairCache()->setOverlapFilterCallback(&bt_->filter);
    gCompoundChildShapePairCallback = &childPairCallback;
    gCompoundCompoundChildShapePairCallback = &childPairCallback;
    matrix_ = loadCollisionMatrix();
}

PhysicsWorld::~PhysicsWorld() {
    // Components are gone by now (the scene destroys objects before its systems).
    for (auto& j : joints_) {
        if (j->joint) j->joint->record_ = nullptr;
        removeConstraint(*j);
    }
    for (auto& b : bodies_) {
        if (b->body) b->body->record_ = nullptr;
        removeFromWorld(*b);
    }
    for (auto& c : colliders_) {
        if (c->collider) {
            watchPose(*c, false);
            c->collider->record_ = nullptr;
        }
        removeFromWorld(*c);
    }
}

SteppingWorld& PhysicsWorld::bulletWorld() { return bt_->world; }

const Entity* PhysicsWorld::entityOf(const void* bulletObject) {
    if (!bulletObject) return nullptr;
    return static_cast<const Entity*>(static_cast<const btCollisionObject*>(bulletObject)->getUserPointer());
}

void PhysicsWorld::setGravity(const glm::vec3& g) {
    if (!finite(g)) {
        log::warning("[Physics] non-finite gravity refused");
        return;
    }
    gravity_ = g;
    for (auto& b : bodies_)
        if (b->rb) b->rb->activate(true);
}

void PhysicsWorld::setCollisionMatrix(const CollisionMatrix& m) {
    matrix_ = m;
    // Filters apply when pairs form: every object is re-added with its new bits.
    for (auto& b : bodies_) b->dirty = true;
    for (auto& c : colliders_) markObjectDirty(*c);
}

void PhysicsWorld::afterFixedCallbacks() { step(Time::fixedDeltaTime()); }

// ---- registration ----

BodyRecord* PhysicsWorld::recordOf(const RigidBody& b) const { return b.record_; }

void PhysicsWorld::addBody(RigidBody& b) {
    if (b.record_) return;
    auto rec = std::make_unique<BodyRecord>();
    rec->body = &b;
    rec->entity.kind = Entity::Kind::Body;
    rec->entity.body = rec.get();
    b.record_ = rec.get();
    bodies_.push_back(std::move(rec));
    ownershipDirty_ = true;
    bodiesVersion_ = nextBodiesVersion();
    for (auto& j : joints_) j->dirty = true;
}

void PhysicsWorld::removeBody(RigidBody& b) {
    BodyRecord* rec = b.record_;
    if (!rec) return;
    for (auto& j : joints_)
        if (j->a == rec || j->b == rec) {
            removeConstraint(*j);
            j->dirty = true;
        }
    for (ColliderRecord* c : rec->children) {
        c->owner = nullptr;
        c->childIndex = -1;
        markShapeDirty(*c);  // it may become static and concave again
    }
    for (ColliderRecord* c : rec->triggers) {
        removeFromWorld(*c);
        c->owner = nullptr;
        c->entity.body = nullptr;
        markObjectDirty(*c);
    }
    removeFromWorld(*rec);
    b.record_ = nullptr;
    std::erase_if(bodies_, [rec](const auto& p) { return p.get() == rec; });
    ownershipDirty_ = true;
    bodiesVersion_ = nextBodiesVersion();
}

void PhysicsWorld::bodyChanged(RigidBody& b) {
    if (b.record_) b.record_->dirty = true;
}

void PhysicsWorld::addCollider(Collider& c) {
    if (c.record_) return;
    auto rec = std::make_unique<ColliderRecord>();
    rec->collider = &c;
    rec->id = c.colliderId();
    rec->trigger = c.isTrigger();
    rec->layer = c.object().layer();
    rec->seenScale = c.transform().lossyScale();
    rec->entity.collider = rec.get();
    c.record_ = rec.get();
    colliderIds_[rec->id] = rec.get();
    colliders_.push_back(std::move(rec));
    ownershipDirty_ = true;
    shapesDirty_ = objectsDirty_ = true;  // a new record has neither shape nor object yet
}

void PhysicsWorld::removeCollider(Collider& c) {
    ColliderRecord* rec = c.record_;
    if (!rec) return;
    watchPose(*rec, false);
    detachCollider(*rec);
    purgePairs(rec->id);
    colliderIds_.erase(rec->id);
    c.record_ = nullptr;
    std::erase_if(colliders_, [rec](const auto& p) { return p.get() == rec; });
    collidersListStale_ = true;
    // A wheel's contact of the last step may name this collider; it is read again
    // before the next step (the wheel's own fixed step runs first), when the
    // collider may already be gone.
    for (WheelCollider* w : wheels_)
        if (w->hit_.collider == &c) w->hit_.collider = nullptr;
}

void PhysicsWorld::colliderChanged(Collider& c) {
    if (c.record_) markShapeDirty(*c.record_);
}

void PhysicsWorld::addJoint(Joint& j) {
    if (j.record_) return;
    auto rec = std::make_unique<JointRecord>();
    rec->joint = &j;
    j.record_ = rec.get();
    joints_.push_back(std::move(rec));
}

void PhysicsWorld::removeJoint(Joint& j) {
    JointRecord* rec = j.record_;
    if (!rec) return;
    removeConstraint(*rec);
    j.record_ = nullptr;
    std::erase_if(joints_, [rec](const auto& p) { return p.get() == rec; });
}

void PhysicsWorld::jointChanged(Joint& j) {
    if (j.record_ && !j.record_->broken) j.record_->dirty = true;
}

void PhysicsWorld::addWheel(WheelCollider& w) {
    if (std::find(wheels_.begin(), wheels_.end(), &w) == wheels_.end()) wheels_.push_back(&w);
}

void PhysicsWorld::removeWheel(WheelCollider& w) { std::erase(wheels_, &w); }

void PhysicsWorld::objectDestroyed(SceneObject&) {}

void PhysicsWorld::componentDestroyed(Component& c) {
    // Normally onDisable already unregistered it; this is the safety net.
    if (auto* b = dynamic_cast<RigidBody*>(&c)) removeBody(*b);
    else if (auto* col = dynamic_cast<Collider*>(&c)) removeCollider(*col);
    else if (auto* j = dynamic_cast<Joint*>(&c)) removeJoint(*j);
    else if (auto* w = dynamic_cast<WheelCollider*>(&c)) removeWheel(*w);
    for (auto& b : broken_)
        if (b.joint.raw() == &c) b.joint.reset();
}

Collider* PhysicsWorld::colliderById(std::uint64_t id) const {
    auto it = colliderIds_.find(id);
    return it == colliderIds_.end() ? nullptr : it->second->collider;
}

BodyRecord* PhysicsWorld::findOwner(const SceneObject& o) const {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        for (const auto& comp : t->object().components())
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->record_) return rb->record_;
    return nullptr;
}

BodyRecord* PhysicsWorld::findOwner(const SceneObject& o, OwnerCache& cache) const {
    const std::uint64_t hierarchy = Transform::hierarchyVersion();
    if (cache.bodiesVersion != bodiesVersion_ || cache.hierarchyVersion != hierarchy) {
        cache.owner = findOwner(o);
        cache.bodiesVersion = bodiesVersion_;
        cache.hierarchyVersion = hierarchy;
    }
    return cache.owner;
}

BodyRecord* PhysicsWorld::ownerOf(const Collider& c) const { return c.record_ ? c.record_->owner : nullptr; }

// ---- removal from Bullet ----

void PhysicsWorld::removeFromWorld(BodyRecord& b) {
    if (b.inWorld && b.rb) bt_->world.removeRigidBody(b.rb.get());
    b.inWorld = false;
    aabbsStale_ = true;
}

void PhysicsWorld::removeFromWorld(ColliderRecord& c) {
    if (c.inWorld && c.object) bt_->world.removeCollisionObject(c.object.get());
    c.inWorld = false;
}

void PhysicsWorld::detachCollider(ColliderRecord& c) {
    if (BodyRecord* o = c.owner) {
        const std::size_t before = o->children.size();
        std::erase(o->children, &c);
        if (o->children.size() != before) {
            // The compound still points at this shape: take the body out until it is rebuilt.
            removeFromWorld(*o);
            o->dirty = true;
        }
        std::erase(o->triggers, &c);
    }
    removeFromWorld(c);
    c.owner = nullptr;
    c.entity.body = nullptr;
    c.childIndex = -1;
    markObjectDirty(c);
}

void PhysicsWorld::purgePairs(std::uint64_t id) {
    std::erase_if(touching_, [id](const PairKey& k) { return k.a == id || k.b == id; });
}

// ---- sync ----

void PhysicsWorld::syncNow() { sync(); }

void PhysicsWorld::syncColliders() {
    // A collider without a body (most of a scene: the static ones) moves only when
    // it is placed anew, so its transform is watched, and while no watched
    // transform moved their poses are not looked at: such a resting collider is
    // looked at again only when its trigger flag or layer differs from the copy
    // kept in a compact list (in the order of colliders_).
    const bool watchedMoved = Transform::watchedMoves() != seenWatchedMoves_;
    if (ownershipDirty_ || watchedMoved || collidersListStale_) {
        for (auto& rec : colliders_) syncCollider(*rec, watchedMoved);
        ownershipDirty_ = false;
        collidersList_.clear();
        followingList_.clear();
        for (auto& rec : colliders_) {
            if (!rec->watched) followingList_.push_back(collidersList_.size());
            collidersList_.push_back({rec.get(), rec->collider, &rec->collider->object(), rec->layer, rec->trigger, rec->watched});
        }
        collidersListStale_ = false;
        seenLayerChanges_ = SceneObject::layerChanges();
    } else {
        const auto look = [this](ColliderSync& e) {
            if (e.collider->isTrigger() == e.trigger && e.object->layer() == e.layer) {
                if (e.resting) return;
                // One that moves with a body needs looking at only once its pose moved:
                // queries between two steps see every child unmoved.
                const ColliderRecord& c = *e.record;
                if ((c.owner == nullptr) == c.watched && e.object->transform().poseVersion() == c.seenPose) return;
            }
            syncCollider(*e.record, false);
            e.trigger = e.record->trigger;
            e.layer = e.record->layer;
        };
        // A resting collider has only its trigger flag and layer to look at: while no
        // layer changed and no shape is due (a trigger flag set marks its shape), the
        // ones that move with bodies are all there is to look at.
        if (shapesDirty_ || SceneObject::layerChanges() != seenLayerChanges_) {
            for (ColliderSync& e : collidersList_) look(e);
            seenLayerChanges_ = SceneObject::layerChanges();
        } else {
            for (std::size_t i : followingList_) look(collidersList_[i]);
        }
    }
    seenWatchedMoves_ = Transform::watchedMoves();
    if (!shapesDirty_) return;
    for (auto& rec : colliders_)
        if (rec->shapeDirty) rebuildShape(*rec);
    shapesDirty_ = false;
}

void PhysicsWorld::syncCollider(ColliderRecord& c, bool watchedMoved) {
    Collider& col = *c.collider;
    const SceneObject& o = col.object();
    bool evaluate = ownershipDirty_;
    if (col.isTrigger() != c.trigger) {
        detachCollider(c);
        c.trigger = col.isTrigger();
        markShapeDirty(c);
        evaluate = true;
    }
    if (!evaluate && c.watched && !watchedMoved) {
        syncLayer(c, o);
        return;
    }
    const std::uint64_t pose = o.transform().poseVersion();
    if (evaluate || pose != c.seenPose) {
        BodyRecord* owner = findOwner(o, c.ownerCache);
        if (owner != c.owner) {
            const bool wasMoving = c.owner != nullptr;
            detachCollider(c);
            c.owner = owner;
            if (owner) {
                (c.trigger ? owner->triggers : owner->children).push_back(&c);
                if (!c.trigger) {
                    removeFromWorld(*owner);
                    owner->dirty = true;
                }
                c.entity.body = c.trigger ? owner : nullptr;
            }
            if (wasMoving != (owner != nullptr)) markShapeDirty(c);
        }
        const glm::vec3 scale = o.transform().lossyScale();
        if (scale != c.seenScale) {
            c.seenScale = scale;
            markShapeDirty(c);
        }
        if (owner) {
            const Transform& bt = owner->body->transform();
            const glm::quat inv = glm::inverse(bt.rotation());
            const glm::vec3 relPos = inv * (o.transform().position() - bt.position());
            const glm::quat relRot = glm::normalize(inv * o.transform().rotation());
            const bool moved = glm::any(glm::greaterThan(glm::abs(relPos - c.relPosition), glm::vec3(1e-5f))) ||
                               std::fabs(glm::dot(relRot, c.relRotation)) < 1.0f - 1e-7f;
            if (moved) {
                c.relPosition = relPos;
                c.relRotation = relRot;
                if (!c.trigger) owner->dirty = true;
            }
        } else if (c.inWorld) {
            placeOwnObject(c);
        }
        c.seenPose = pose;
        o.transform().localToWorldMatrix();  // clean, so that its next move is seen
    }
    watchPose(c, c.owner == nullptr);
    syncLayer(c, o);
}

void PhysicsWorld::markShapeDirty(ColliderRecord& c) {
    c.shapeDirty = true;
    shapesDirty_ = true;
    objectsDirty_ = true;  // a new shape, or an owner gone: its own object may be due
}

void PhysicsWorld::markObjectDirty(ColliderRecord& c) {
    c.objectDirty = true;
    objectsDirty_ = true;
}

void PhysicsWorld::rebuildShape(ColliderRecord& c) {
    // Nothing in Bullet may keep pointing at the old shape.
    removeFromWorld(c);
    if (c.owner && !c.trigger) {
        removeFromWorld(*c.owner);
        c.owner->dirty = true;
    }
    markObjectDirty(c);
    c.built = {};
    c.built = c.collider->buildShape(c.seenScale, c.owner != nullptr);
    if (!c.built.shape && !c.loggedShapeProblem) {
        c.loggedShapeProblem = true;
        log::warning(str("[Physics] collider on \"", c.collider->object().name(), "\" has no usable shape and does not collide"));
    }
    c.shapeDirty = false;
}

void PhysicsWorld::placeOwnObject(ColliderRecord& c) {
    if (!c.object) return;
    btTransform t;
    if (c.owner && c.owner->rb) {
        const btTransform bodyObject = c.owner->rb->getWorldTransform() * btTransform(btQuaternion::getIdentity(), toBt(-c.owner->com));
        t = bodyObject * toBt(c.relPosition, c.relRotation) * btTransform(btQuaternion::getIdentity(), toBt(c.built.offset));
    } else {
        t = rt(c.collider->transform()) * btTransform(btQuaternion::getIdentity(), toBt(c.built.offset));
    }
    c.object->setWorldTransform(t);
    if (c.inWorld) {
        bt_->world.updateSingleAabb(c.object.get());
        if (!c.owner) bt_->world.staticMoved();
    }
}

void PhysicsWorld::rebuildOwnObject(ColliderRecord& c) {
    removeFromWorld(c);
    c.objectDirty = false;
    if (!c.built.shape) return;
    if (c.owner && !c.owner->inWorld) {
        markObjectDirty(c);  // waits for its body
        return;
    }
    if (!c.object) c.object = std::make_unique<btCollisionObject>();
    btCollisionObject& obj = *c.object;
    obj.setCollisionShape(c.built.shape.get());
    c.entity.kind = c.trigger ? Entity::Kind::Trigger : Entity::Kind::Static;
    c.entity.collider = &c;
    c.entity.body = c.trigger ? c.owner : nullptr;
    obj.setUserPointer(&c.entity);
    int flags = c.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj.setCollisionFlags(flags);
    obj.setFriction(kContactFriction);
    obj.setRestitution(kContactRestitution);
    // A static collider never acts by itself: marked asleep, its pairs with
    // sleeping bodies are skipped, so a prop set down asleep on the ground
    // makes no contact until something wakes it.
    if (c.owner) obj.forceActivationState(DISABLE_DEACTIVATION);
    else obj.forceActivationState(ISLAND_SLEEPING);
    const std::uint32_t row = matrix_.mask(c.layer);
    c.built.shape->setUserIndex(c.layer);
    c.built.shape->setUserIndex2(static_cast<int>(row));
    placeOwnObject(c);
    bt_->world.addCollisionObject(&obj, static_cast<int>(1u << c.layer), static_cast<int>(row));
    c.inWorld = true;
    aabbsStale_ = true;
}

void PhysicsWorld::rebuildBody(BodyRecord& b) {
    RigidBody& body = *b.body;
    const Transform& tr = body.transform();
    glm::vec3 linear = body.pendingVelocity_, angular = body.pendingAngularVelocity_;
    glm::vec3 oldComWorld = tr.position() + tr.rotation() * body.centerOfMass();  // no shift on the first build
    BodyRecord::RebuildBase& base = b.rebuildBase;
    if (b.rb) {
        linear = toGlm(b.rb->getLinearVelocity());
        angular = toGlm(b.rb->getAngularVelocity());
        oldComWorld = toGlm(b.rb->getCenterOfMassPosition());
        if (base.valid && linear == base.setLinear && angular == base.setAngular) {
            linear = base.linear;
            oldComWorld = base.comWorld;
        } else {
            base.valid = true;
            base.linear = linear;
            base.comWorld = oldComWorld;
        }
    }
    removeFromWorld(b);
    const float mass = body.mass();  // always valid: refused at setMass and when loaded
    glm::vec3 com = body.centerOfMass();
    if (!finite(com)) com = glm::vec3(0.0f);
    const bool kinematic = body.isKinematic();
    BodyShape shape = buildBodyShape(b, mass, com, matrix_);

    if (!b.rb) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.compound.get(), shape.inertia);
        b.rb = std::make_unique<btRigidBody>(info);
    }
    btRigidBody& rb = *b.rb;
    rb.setCollisionShape(shape.compound.get());
    b.compound = std::move(shape.compound);  // the old compound goes only now
    rb.setUserPointer(&b.entity);
    rb.setDamping(0.0f, 0.0f);  // our own drag law runs before the step
    rb.setFriction(kContactFriction);
    rb.setRestitution(kContactRestitution);
    rb.setSleepingThresholds(kSleepLinear, kSleepAngular);
    rb.setCcdMotionThreshold(kinematic ? 0.0f : sweepThreshold(*b.compound));
    // Gravity is ours too, added before the wheels see the step.
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
    if (kinematic) {
        rb.setMassProps(0.0f, btVector3(0, 0, 0));
        rb.setCollisionFlags((rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.forceActivationState(DISABLE_DEACTIVATION);
        linear = angular = glm::vec3(0.0f);
    } else {
        rb.setCollisionFlags(rb.getCollisionFlags() &
                             ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
        rb.setMassProps(mass, shape.inertia);
        rb.forceActivationState(ACTIVE_TAG);
        rb.activate(true);
    }
    const btTransform t = comTransform(tr.position(), tr.rotation(), com);
    rb.setWorldTransform(t);
    rb.setInterpolationWorldTransform(t);
    rb.updateInertiaTensor();
    // Moving the centre of mass changes the velocity of the (new) centre point.
    const glm::vec3 newComWorld = toGlm(t.getOrigin());
    linear += glm::cross(angular, newComWorld - oldComWorld);
    rb.setLinearVelocity(toBt(linear));
    rb.setAngularVelocity(toBt(angular));
    base.setLinear = toGlm(rb.getLinearVelocity());
    base.setAngular = toGlm(rb.getAngularVelocity());
    rb.setInterpolationLinearVelocity(toBt(linear));
    rb.setInterpolationAngularVelocity(toBt(angular));
    rb.clearForces();
    b.com = com;
    b.kinematic = kinematic;
    b.group = static_cast<int>(shape.group);
    b.mask = static_cast<int>(shape.mask);
    bt_->world.addRigidBody(&rb, b.group, b.mask);
    if (!kinematic && body.pendingSleep_) rb.setActivationState(ISLAND_SLEEPING);
    body.pendingSleep_ = false;
    b.inWorld = true;
    b.dirty = false;
    b.seenPose = tr.poseVersion();
    aabbsStale_ = true;
    for (ColliderRecord* c : b.triggers) markObjectDirty(*c);
}

void PhysicsWorld::teleport(BodyRecord& b) {
    const Transform& tr = b.body->transform();
    const btTransform t = comTransform(tr.position(), tr.rotation(), b.com);
    btRigidBody& rb = *b.rb;
    rb.setWorldTransform(t);
    rb.setInterpolationWorldTransform(t);
    if (b.kinematic) {
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    }
    rb.updateInertiaTensor();
    bt_->world.updateSingleAabb(&rb);
    rb.activate(true);
    b.rebuildBase.valid = false;  // its centre is somewhere else now
    b.seenPose = tr.poseVersion();
    aabbsStale_ = true;
}

void PhysicsWorld::syncLayer(ColliderRecord& c, const SceneObject& o) {
    if (o.layer() == c.layer) return;
    c.layer = o.layer();
    if (c.owner && !c.trigger) c.owner->dirty = true;
    else markObjectDirty(c);
}

void PhysicsWorld::watchPose(ColliderRecord& c, bool watch) {
    if (watch == c.watched) return;
    Transform& t = c.collider->transform();
    if (watch) {
        t.watch();
        t.localToWorldMatrix();  // clean, so that its next move is seen
    } else {
        t.unwatch();
    }
    c.watched = watch;
    collidersListStale_ = true;
}

void PhysicsWorld::sync() {
    syncColliders();
    for (auto& j : joints_)
        if (j->constraint && ((j->a && (j->a->dirty || !j->a->inWorld)) || (j->b && (j->b->dirty || !j->b->inWorld)))) {
            removeConstraint(*j);
            j->dirty = true;
        }
    for (auto& j : joints_)
        if (j->dirty && j->constraint) removeConstraint(*j);
    for (auto& b : bodies_) {
        if (b->dirty || !b->inWorld) rebuildBody(*b);
        else if (b->body->transform().poseVersion() != b->seenPose) teleport(*b);
    }
    if (objectsDirty_) {
        objectsDirty_ = false;
        for (auto& c : colliders_)
            if (c->objectDirty && (c->trigger || !c->owner)) {
                rebuildOwnObject(*c);
                objectsDirty_ |= c->objectDirty;  // it waits for its body
            }
    }
    for (auto& j : joints_)
        if (j->dirty && !j->broken) buildConstraint(*j);
}

}  // namespace engine
