/*
 * Turns collider settings into Bullet shapes and tells the physics world when they change.
 * Enabling a collider adds it to PhysicsWorld; from then on setters store their value and go
 * through shapeChanged(), which reports to the world only while record_ is set. Each buildShape()
 * makes the scale positive, replaces unusable dimensions with small ones and returns the shape
 * with its scaled offset and volume. bounds() and attachedRigidbody() read the record and come
 * back empty or null without one.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene.h"
#include "engine/math/math.h"
#include "engine/physics/box_faces.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_records.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {

using namespace physics_detail;

namespace {
// Incremented before use, so the first collider gets id 1. Contact reports are ordered by these
// ids.
std::uint64_t g_colliderSerial = 0;

// A positive, finite length; anything else becomes `fallback` (logged by the caller).
float positive(float x, float fallback) { return std::isfinite(x) && x > 0.0f ? x : fallback; }
// Works per axis: a mirrored scale of -2 counts as 2, and NaN or infinity as 1, so one bad axis
// does not spoil the others.
glm::vec3 absScale(const glm::vec3& s) {
    return {std::isfinite(s.x) ? std::fabs(s.x) : 1.0f, std::isfinite(s.y) ? std::fabs(s.y) : 1.0f,
            std::isfinite(s.z) ? std::fabs(s.z) : 1.0f};
}
glm::vec3 scaledCenter(const glm::vec3& c, const glm::vec3& scale) {
    // A single non-finite component discards the whole offset, not just that axis.
    return finite(c) ? c * scale : glm::vec3(0.0f);
}
}  // namespace

SceneObject* Collision::otherObject() const { return collider ? &collider->object() : nullptr; }

Collider::Collider() : id_(++g_colliderSerial) {}

Collider::~Collider() = default;

void Collider::reflect(Fields& f) {
    f("center", center_);
    f("isTrigger", isTrigger_);
}

void Collider::onEnable() { scene().system<PhysicsWorld>().addCollider(*this); }

void Collider::onDisable() {
    // There may be no physics world to find here, in which case there is nothing to remove the
    // collider from.
    if (auto* w = scene().findSystem<PhysicsWorld>()) w->removeCollider(*this);
}

void Collider::shapeChanged() {
    // Without a record there is no built shape to replace; buildShape() reads the current fields
    // whenever it is called.
    if (!record_) return;
    if (auto* w = scene().findSystem<PhysicsWorld>()) w->colliderChanged(*this);
}

void Collider::setTrigger(bool trigger) {
    // Setting the same value again must not cost a rebuild.
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    shapeChanged();
}

void Collider::setCenter(const glm::vec3& c) {
    center_ = c;
    shapeChanged();
}

RigidBody* Collider::attachedRigidbody() const {
    if (!record_) return nullptr;
    auto* w = object().scene().findSystem<PhysicsWorld>();
    // The owner is looked up through the world, with the record's cache passed along; a static
    // collider has none and gives null.
    BodyRecord* b = w ? w->findOwner(object(), record_->ownerCache) : nullptr;
    return b ? b->body : nullptr;
}

Bounds Collider::bounds() const {
    if (!record_ || !record_->built.shape) return {};
    const btCollisionShape& shape = *record_->built.shape;
    btTransform t;
    // A collider with its own collision object in the world takes its pose from there; otherwise
    // it is looked for as a child of its body's compound shape.
    if (record_->object && record_->inWorld) {
        t = record_->object->getWorldTransform();
    } else if (record_->owner && record_->owner->compound && record_->childIndex >= 0 && record_->owner->rb &&
               record_->childIndex < record_->owner->compound->getNumChildShapes()) {
        // The child's pose is relative to the body: with no rotation, a body at x = 10 and a child
        // at x = 2 put the shape at x = 12.
        t = record_->owner->rb->getWorldTransform() *
            record_->owner->compound->getChildTransform(record_->childIndex);
    } else {
        return {};
    }
    btVector3 lo, hi;
    shape.getAabb(t, lo, hi);
    return Bounds::fromMinMax(toGlm(lo), toGlm(hi));
}

// ---- box ----

void BoxCollider::setSize(const glm::vec3& s) {
    // Stored unchecked; buildShape() deals with negative, zero and non-finite sizes.
    size_ = s;
    shapeChanged();
}

void BoxCollider::reflect(Fields& f) {
    Collider::reflect(f);
    f("size", size_);
}

BuiltShape BoxCollider::buildShape(const glm::vec3& scale, bool /*forMovingBody*/) const {
    const glm::vec3 s = absScale(scale);
    // A negative edge counts by its length, and a non-finite one becomes 0, which the test below
    // catches.
    glm::vec3 half{positive(std::fabs(size_.x), 0.0f), positive(std::fabs(size_.y), 0.0f),
                   positive(std::fabs(size_.z), 0.0f)};
    half *= 0.5f * s;
    if (!(half.x > 0.0f) || !(half.y > 0.0f) || !(half.z > 0.0f)) {
        log::warning(str("[BoxCollider] \"", object().name(), "\" has a size without volume; using 1 cm edges there"));
        // Raises just the axes below 5 mm: half extents (0.5, 0, 0.5) become (0.5, 0.005, 0.5).
        half = glm::max(half, glm::vec3(0.005f));
    }
    BuiltShape out;
    // The margin has to be set before giveBoxFaces(), which looks up stored faces by the margin
    // and the extents inside it. It is a fifth of the smallest half extent, at most 4 cm: 0.01
    // gives 2 mm, 0.5 gives the full 4 cm.
    auto box = std::make_unique<btBoxShape>(toBt(half));
    // The box keeps its margin inside its faces; thin plates need a thin margin.
    box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
    // Faces of their own let a flat face meeting it touch over its whole patch
    // in one step (see buildConvexHull).
    physics_detail::giveBoxFaces(*box);
    out.shape = std::move(box);
    out.offset = scaledCenter(center_, s);
    out.volume = 8.0f * half.x * half.y * half.z;
    return out;
}

// ---- sphere ----

void SphereCollider::setRadius(float r) {
    radius_ = r;
    shapeChanged();
}

void SphereCollider::reflect(Fields& f) {
    Collider::reflect(f);
    f("radius", radius_);
}

BuiltShape SphereCollider::buildShape(const glm::vec3& scale, bool /*forMovingBody*/) const {
    const glm::vec3 s = absScale(scale);
    // A Bullet sphere has one radius, so the largest axis scale wins: radius 0.5 at scale (1, 3,
    // 2) becomes 1.5.
    float r = positive(radius_, 0.0f) * std::max({s.x, s.y, s.z});
    if (!(r > 0.0f)) {
        log::warning(str("[SphereCollider] \"", object().name(), "\" has no positive radius; using 1 cm"));
        r = 0.01f;
    }
    BuiltShape out;
    out.shape = std::make_unique<btSphereShape>(r);
    out.offset = scaledCenter(center_, s);
    // 4.18879 is 4/3 pi.
    out.volume = 4.18879f * r * r * r;
    return out;
}

// ---- capsule ----

void CapsuleCollider::setRadius(float r) {
    radius_ = r;
    shapeChanged();
}
void CapsuleCollider::setHeight(float h) {
    height_ = h;
    shapeChanged();
}
void CapsuleCollider::setDirection(int axis) {
    direction_ = axis;
    shapeChanged();
}

void CapsuleCollider::reflect(Fields& f) {
    Collider::reflect(f);
    f("radius", radius_);
    f("height", height_);
    f("direction", direction_);
}

BuiltShape CapsuleCollider::buildShape(const glm::vec3& scale, bool /*forMovingBody*/) const {
    const glm::vec3 s = absScale(scale);
    int axis = direction_;
    if (axis < 0 || axis > 2) {
        log::warning(str("[CapsuleCollider] \"", object().name(), "\" direction ", direction_, " is not 0, 1 or 2; using 1 (Y)"));
        // Replaces the axis for this build only; direction_ keeps its value, so the warning
        // returns with each rebuild.
        axis = 1;
    }
    // The radius scales with the larger of the two axes across the capsule, the height with the
    // axis along it.
    const float radialScale = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    float r = positive(radius_, 0.0f) * radialScale;
    if (!(r > 0.0f)) {
        log::warning(str("[CapsuleCollider] \"", object().name(), "\" has no positive radius; using 1 cm"));
        r = 0.01f;
    }
    // A height that is not positive gives 0 here and so a sphere, without a warning.
    const float h = positive(height_, 0.0f) * s[axis];
    // The straight part between the caps; a capsule shorter than its caps is a sphere.
    const float straight = std::max(0.0f, h - 2.0f * r);
    BuiltShape out;
    // Bullet takes the distance between the cap centres, not the full height: height 2 with radius
    // 0.5 passes 1, and height 0.6 passes 0.
    if (axis == 0) out.shape = std::make_unique<btCapsuleShapeX>(r, straight);
    else if (axis == 1) out.shape = std::make_unique<btCapsuleShape>(r, straight);
    else out.shape = std::make_unique<btCapsuleShapeZ>(r, straight);
    out.offset = scaledCenter(center_, s);
    // Cylinder plus two half spheres: radius 0.5 and a straight part of 1 give about 1.309 cubic
    // metres.
    out.volume = 3.14159265f * r * r * (straight + 4.0f / 3.0f * r);
    return out;
}

}  // namespace engine
