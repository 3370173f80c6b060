#pragma once
// Internal bookkeeping of the physics world: what each Bullet object stands
// for. Only the physics .cpp files include this.

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/owner_cache.h"
#include "engine/physics/physics_interpolation.h"

namespace engine {
class RigidBody;
class Joint;
}  // namespace engine

namespace engine::physics_detail {

struct BodyRecord;
struct ColliderRecord;

// What the user pointer of every Bullet collision object points at.
struct Entity {
    enum class Kind { Body, Static, Trigger };
    Kind kind = Kind::Static;
    BodyRecord* body = nullptr;          // Body: its record; Trigger: the body it follows (may be null)
    ColliderRecord* collider = nullptr;  // Static and Trigger: the collider
};

struct ColliderRecord {
    Collider* collider = nullptr;
    std::uint64_t id = 0;
    BuiltShape built;
    BodyRecord* owner = nullptr;  // the body it moves with
    OwnerCache ownerCache;        // what findOwner answered for its object
    int childIndex = -1;          // in the owner's compound (-1 for triggers)
    std::unique_ptr<btCollisionObject> object;  // static and trigger colliders
    Entity entity;
    bool inWorld = false;
    bool shapeDirty = true;
    bool objectDirty = true;
    bool trigger = false;
    int layer = 0;
    std::uint64_t seenPose = 0;
    bool watched = false;  // its transform is watched: no owner, so it moves only when placed
    glm::vec3 seenScale{1.0f};
    // Pose of the collider's object relative to its owner's object (rotation and translation).
    glm::vec3 relPosition{0.0f};
    glm::quat relRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool loggedShapeProblem = false;
};

struct BodyRecord {
    RigidBody* body = nullptr;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCompoundShape> emptyShape;  // stands in while there are no colliders
    std::vector<ColliderRecord*> children;        // compound child order
    std::vector<ColliderRecord*> triggers;        // trigger colliders following this body
    Entity entity;
    bool inWorld = false;
    bool dirty = true;
    bool kinematic = false;  // as set up in Bullet
    std::uint64_t seenPose = 0;
    glm::vec3 com{0.0f};     // centre of mass used for the Bullet body (object local)
    glm::vec3 force{0.0f}, torque{0.0f};
    std::vector<std::pair<glm::vec3, glm::vec3>> pointForces;  // force, world point
    bool hasMovePosition = false, hasMoveRotation = false;
    glm::vec3 movePosition{0.0f};
    glm::quat moveRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool movedThisStep = false;
    glm::vec3 preVelocity{0.0f};
    btTransform stepStart = btTransform::getIdentity();  // centre-of-mass pose before Bullet's step
    glm::vec3 gravityStep{0.0f};  // velocity gravity added in this step's pre-step
    bool preActive = false;
    int group = 0, mask = 0;
    PoseHistory poses;  // for drawing between fixed steps
    // A body rebuilt more than once between two steps (a query brought a rebuild
    // forward, and then it changed again) shifts its centre's velocity from
    // where it was before the first rebuild, in one go, as a single rebuild at
    // the step would have; unless its velocity was set anew in between.
    struct RebuildBase {
        bool valid = false;
        glm::vec3 linear{0.0f}, comWorld{0.0f};  // before the first rebuild
        glm::vec3 setLinear{0.0f}, setAngular{0.0f};  // as the last rebuild left them
    } rebuildBase;
};

struct JointRecord {
    Joint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    btJointFeedback feedback{};
    BodyRecord* a = nullptr;
    BodyRecord* b = nullptr;  // null: tied to the world
    bool dirty = true;
    bool broken = false;  // removed by the step; waits for its component to go
    bool warned = false;
    glm::vec3 anchorA{0.0f};  // in A's centre-of-mass frame, for the torque about the anchor
};

// One step's contacts on their way from Bullet's manifolds to the reports
// (physics_contacts.cpp). Kept by the world so that stepping allocates nothing
// once warm.
struct ContactStep {
    struct Raw {
        std::uint64_t a, b;   // collider ids, a < b
        bool trigger;
        ContactPoint point;   // normal into a; colliders left empty here
        glm::vec3 impulseOnA;
    };
    struct Pair {
        std::uint64_t a, b;
        bool trigger;
        std::size_t first, count;  // its run in `raw`
    };
    enum class Kind { Enter, Stay, Exit };
    struct Event {
        Kind kind;
        std::uint64_t a, b;
        bool trigger;
        const Pair* pair;  // null for exits
    };
    std::vector<Raw> raw;      // sorted by pair, Bullet's order within a pair
    std::vector<Pair> pairs;   // this step's touching pairs, sorted
    std::vector<Event> events;
    void clear() {
        raw.clear();
        pairs.clear();
        events.clear();
    }
};

// The pose of a body's object from its Bullet centre-of-mass transform, and back.
inline btTransform comTransform(const glm::vec3& objPos, const glm::quat& objRot, const glm::vec3& com) {
    const glm::vec3 p = objPos + objRot * com;
    return btTransform(btQuaternion(objRot.x, objRot.y, objRot.z, objRot.w), btVector3(p.x, p.y, p.z));
}

}  // namespace engine::physics_detail
