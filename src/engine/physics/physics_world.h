#pragma once
// One Bullet world per scene (scene.system<PhysicsWorld>()), stepped exactly
// once per fixed step after the fixed-step callbacks. One step:
//   1. apply queued structural changes: bodies, colliders and joints added,
//      removed or changed, objects moved by game code (teleports), layers;
//   2. remember each body's velocity (for impact reports), apply drag
//      (v / (1 + d dt)), gravity and accumulated forces, move kinematic bodies
//      and triggers that follow bodies, drive joint springs;
//   3. wheels: suspension, tyres and spin (wheel_collider.h);
//   4. one Bullet step of dt; bodies that moved fast are swept along their
//      motion and stopped where they first touched (physics_sweep.cpp);
//   5. write the poses back to the objects (parents before children);
//   6. joints over their break force or torque are removed;
//   7. contacts are merged per collider pair, ordered by the pairs' collider ids
//      and reported (enter, stay, exit; trigger enter, exit), then joint breaks.
// Game code never runs inside Bullet; all reports come after the step.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/layer_mask.h"
#include "engine/core/scene.h"
#include "engine/physics/collision_matrix.h"
#include "engine/physics/owner_cache.h"
#include "engine/physics/raycast_hit.h"

class btDiscreteDynamicsWorld;

namespace engine {

class Collider;
class RigidBody;
class Joint;
class WheelCollider;

namespace physics_detail {
struct BulletParts;
class SteppingWorld;
struct BodyRecord;
struct ColliderRecord;
struct JointRecord;
struct Entity;
struct ContactStep;
}  // namespace physics_detail

// Answers true for a collider that a query should not see.
using ColliderFilter = std::function<bool(const Collider&)>;

class PhysicsWorld : public SceneSystem {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    Scene& scene() const { return *scene_; }

    // m/s^2; default (0, -9.81, 0).
    const glm::vec3& gravity() const { return gravity_; }
    void setGravity(const glm::vec3& g);
    // Loaded from the "PhysicsLayers" asset when the world is made.
    const CollisionMatrix& collisionMatrix() const { return matrix_; }
    void setCollisionMatrix(const CollisionMatrix& m);

    // Closest hit along a ray within maxDistance (m) on the layers in mask; triggers
    // are ignored. A ray starting inside a convex shape does not hit that shape, and
    // triangle meshes and terrains are hit from their front side only.
    // Colliders for which `ignore` answers true are passed through (a caster's own body, say).
    bool raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity(),
                 LayerMask mask = LayerMask::everything(), const ColliderFilter& ignore = {});
    // The same for a sphere of `radius` swept along the ray (shapes it starts in are not hit).
    bool sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                    float maxDistance = std::numeric_limits<float>::infinity(),
                    LayerMask mask = LayerMask::everything(), const ColliderFilter& ignore = {});
    // Non-trigger colliders on the layers in mask that overlap the sphere, by collider id.
    std::vector<Collider*> overlapSphere(const glm::vec3& center, float radius,
                                         LayerMask mask = LayerMask::everything());

    // One physics step of dt seconds (the frame loop calls this through afterFixedCallbacks).
    void step(float dt);
    std::uint64_t stepCount() const { return steps_; }
    // Applies queued changes now (steps and queries do it themselves).
    void syncNow();

    // SceneSystem.
    void afterFixedCallbacks() override;
    // Interpolated and extrapolated bodies: their drawn pose on the transforms while
    // the frame is drawn, then the simulated pose back (physics_interpolation.h).
    void beforeDrawing() override;
    void afterDrawing() override;
    // Where `body` is drawn in this frame: between the fixed steps for an interpolated
    // or extrapolated body, else (and false) its transform's pose. For frame work that
    // must match the picture, such as a camera following the body.
    bool drawnPose(const RigidBody& body, glm::vec3& position, glm::quat& rotation) const;
    void objectDestroyed(SceneObject& o) override;
    void componentDestroyed(Component& c) override;

    // Registration, called by the components themselves.
    void addBody(RigidBody& b);
    void removeBody(RigidBody& b);
    void bodyChanged(RigidBody& b);  // mass, centre of mass, kinematic flag...
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderChanged(Collider& c);
    void addJoint(Joint& j);
    void removeJoint(Joint& j);
    void jointChanged(Joint& j);
    void addWheel(WheelCollider& w);
    void removeWheel(WheelCollider& w);

    // Counts for tests and benchmarks.
    std::size_t bodyCount() const { return bodies_.size(); }
    std::size_t colliderCount() const { return colliders_.size(); }
    std::size_t jointCount() const { return joints_.size(); }
    physics_detail::SteppingWorld& bulletWorld();

    // Engine internal: what a Bullet object belongs to.
    static const physics_detail::Entity* entityOf(const void* bulletObject);
    // Engine internal: the body record a collider moves with (or null).
    physics_detail::BodyRecord* ownerOf(const Collider& c) const;
    // Engine internal: body a component's object would move with (the nearest active body above it).
    physics_detail::BodyRecord* findOwner(const SceneObject& o) const;
    // The same, answered from `cache` while no body came or went and no object changed parent.
    physics_detail::BodyRecord* findOwner(const SceneObject& o, OwnerCache& cache) const;
    // Engine internal: the collider of a record (null when it was removed since).
    Collider* colliderById(std::uint64_t id) const;

private:
    friend struct WheelSolver;
    void sync();
    void syncColliders();
    void syncCollider(physics_detail::ColliderRecord& c, bool watchedMoved);
    void markShapeDirty(physics_detail::ColliderRecord& c);
    void markObjectDirty(physics_detail::ColliderRecord& c);
    void syncLayer(physics_detail::ColliderRecord& c, const SceneObject& o);
    void watchPose(physics_detail::ColliderRecord& c, bool watch);
    void rebuildShape(physics_detail::ColliderRecord& c);
    // A body's Bullet side afresh from its colliders: the compound shape with mass
    // shared by volume and the inertia first, then the Bullet body and its settings.
    void rebuildBody(physics_detail::BodyRecord& b);
    void rebuildOwnObject(physics_detail::ColliderRecord& c);
    void removeFromWorld(physics_detail::BodyRecord& b);
    void removeFromWorld(physics_detail::ColliderRecord& c);
    void detachCollider(physics_detail::ColliderRecord& c);
    void teleport(physics_detail::BodyRecord& b);
    void placeOwnObject(physics_detail::ColliderRecord& c);
    void removeConstraint(physics_detail::JointRecord& j);
    void buildConstraint(physics_detail::JointRecord& j);
    void preStep(float dt);
    // Continuous collision (physics_sweep.cpp): poses before Bullet's step, and
    // fast bodies put back where their sweep first touched something.
    void rememberStepStarts();
    void sweepFastBodies();
    void writeBack();
    void rememberPosesBeforeStep();
    void rememberPosesAfterStep();
    void checkJointBreaks(float dt);
    // Contacts after the step: collected from the manifolds and merged per pair,
    // compared with the last step's pairs, then reported (physics_contacts.cpp).
    void collectAndDispatchContacts();
    void collectContacts(physics_detail::ContactStep& step);
    void diffContacts(physics_detail::ContactStep& step);
    void dispatchContacts(const physics_detail::ContactStep& step);
    void dispatchJointBreaks();
    void refreshAabbs();
    void purgePairs(std::uint64_t colliderId);
    physics_detail::BodyRecord* recordOf(const RigidBody& b) const;

    Scene* scene_;
    std::unique_ptr<physics_detail::BulletParts> bt_;
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    CollisionMatrix matrix_;
    std::vector<std::unique_ptr<physics_detail::BodyRecord>> bodies_;        // registration order
    std::vector<std::unique_ptr<physics_detail::ColliderRecord>> colliders_;  // registration order
    std::vector<std::unique_ptr<physics_detail::JointRecord>> joints_;
    std::vector<WheelCollider*> wheels_;
    std::vector<std::pair<int, physics_detail::BodyRecord*>> writeOrder_;  // writeBack's, by depth
    std::unordered_map<std::uint64_t, physics_detail::ColliderRecord*> colliderIds_;
    bool ownershipDirty_ = true;
    std::uint64_t seenWatchedMoves_ = 0;  // Transform::watchedMoves() at the last collider sync
    // colliders_ as the quick collider sync reads them: what it compares, in one place.
    struct ColliderSync {
        physics_detail::ColliderRecord* record;
        const Collider* collider;
        const SceneObject* object;
        int layer;
        bool trigger;
        bool resting;  // no body: its pose is watched
    };
    std::vector<ColliderSync> collidersList_;
    std::vector<std::size_t> followingList_;  // the entries of collidersList_ that move with a body
    std::uint64_t seenLayerChanges_ = 0;      // SceneObject::layerChanges() when every entry was last looked at
    bool collidersListStale_ = true;
    bool shapesDirty_ = true;   // some record's shapeDirty is set
    bool objectsDirty_ = true;  // some record may be due for its own object (rebuildOwnObject)
    std::uint64_t bodiesVersion_ = 0;  // changes with every body registration and removal
    bool aabbsStale_ = false;
    bool stepping_ = false;
    float lastDt_ = 0.02f;
    std::uint64_t steps_ = 0;

    struct PairKey {
        std::uint64_t a = 0, b = 0;  // collider ids, a < b
        bool trigger = false;
        friend bool operator<(const PairKey& x, const PairKey& y) {
            return x.a != y.a ? x.a < y.a : x.b < y.b;
        }
        friend bool operator==(const PairKey& x, const PairKey& y) { return x.a == y.a && x.b == y.b; }
    };
    std::vector<PairKey> touching_;  // last step's pairs, sorted
    std::vector<PairKey> touchingNext_;  // this step's, while it is worked out
    std::unique_ptr<physics_detail::ContactStep> contacts_;  // buffers, lent out while a step reports
    struct BrokenJoint {
        Handle<Joint> joint;
        float force;
    };
    std::vector<BrokenJoint> broken_;
};

}  // namespace engine
