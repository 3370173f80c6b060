#pragma once
// Base of every collider. A collider belongs to the nearest rigid body on its
// object or an ancestor (all colliders of one body form one compound shape);
// a collider with no body above it is static. Trigger colliders report
// overlaps (onTriggerEnter / onTriggerExit) and never push.
//
// Changing a collider's size, centre or mesh takes effect before the next
// physics step or query; so does a change of its object's layer, pose or parent.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/math/bounds.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>

namespace engine {

class RigidBody;
class PhysicsWorld;

namespace physics_detail {
struct ColliderRecord;

// A Bullet shape built from a collider's settings, in the collider object's
// frame with the object's scale baked in.
struct BuiltShape {
    std::shared_ptr<void> keepAlive;          // data the shape points into (outlives the shape)
    std::unique_ptr<btCollisionShape> shape;  // null when the settings give no usable shape
    glm::vec3 offset{0.0f};                   // shape origin in the object's frame (unscaled metres)
    float volume = 0.0f;                      // m^3, share of the body's mass
    bool concave = false;                     // triangle mesh or height field: static only
};

// The points a convex hull was built from, kept to rebuild it cheaply (see buildConvexHull).
struct HullPicks {
    std::size_t pointCount = 0;        // finite points of the set the choice was made for
    glm::vec3 scale{0.0f};             // the scale it was made at (a new scale changes the extremes)
    std::vector<std::size_t> indices;  // into those points, ascending
};
}  // namespace physics_detail

class Collider : public Component {
public:
    ~Collider() override;

    // Trigger colliders report overlaps and never push.
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);
    // Offset of the shape in the object's local space (scaled with the object).
    const glm::vec3& center() const { return center_; }
    void setCenter(const glm::vec3& c);

    // The body this collider moves with; null for a static collider or one not in a world.
    RigidBody* attachedRigidbody() const;
    // World-space bounding box of the shape (empty at the origin when not in a world).
    Bounds bounds() const;
    // Unique, increasing in creation order: contact reports are ordered by it.
    std::uint64_t colliderId() const { return id_; }

    void reflect(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

    // Builds the Bullet shape for the given absolute scale of the object; a shape
    // for a moving body must be convex (or a compound of convex parts).
    virtual physics_detail::BuiltShape buildShape(const glm::vec3& scale, bool forMovingBody) const = 0;

protected:
    Collider();
    // Asks the world to rebuild the shape before the next step or query.
    void shapeChanged();

    bool isTrigger_ = false;
    glm::vec3 center_{0.0f};

private:
    friend class PhysicsWorld;
    physics_detail::ColliderRecord* record_ = nullptr;
    std::uint64_t id_;
};

class BoxCollider : public Collider {
    SANDBOX_COMPONENT(BoxCollider)
public:
    const glm::vec3& size() const { return size_; }
    void setSize(const glm::vec3& s);  // metres, full edge lengths
    void reflect(Fields& f) override;
    physics_detail::BuiltShape buildShape(const glm::vec3& scale, bool forMovingBody) const override;

private:
    glm::vec3 size_{1.0f};
};

class SphereCollider : public Collider {
    SANDBOX_COMPONENT(SphereCollider)
public:
    float radius() const { return radius_; }
    void setRadius(float r);  // metres
    void reflect(Fields& f) override;
    physics_detail::BuiltShape buildShape(const glm::vec3& scale, bool forMovingBody) const override;

private:
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
    SANDBOX_COMPONENT(CapsuleCollider)
public:
    float radius() const { return radius_; }
    float height() const { return height_; }  // end to end, caps included
    int direction() const { return direction_; }  // axis: 0 X, 1 Y, 2 Z
    void setRadius(float r);
    void setHeight(float h);
    void setDirection(int axis);
    void reflect(Fields& f) override;
    physics_detail::BuiltShape buildShape(const glm::vec3& scale, bool forMovingBody) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace engine
