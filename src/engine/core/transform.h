#pragma once
// Position, rotation and scale of a scene object, local to its parent, and the
// parent/child links of the object tree. World values are derived through the
// parent chain and cached until something above or at this transform moves.

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return *owner_; }

    // Local values (relative to the parent).
    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalPosition(const glm::vec3& p);
    void setLocalRotation(const glm::quat& q);
    void setLocalScale(const glm::vec3& s);
    // Puts back a local pose read earlier from localPosition() and localRotation(),
    // bit for bit (setLocalRotation normalises, which may change the last bits).
    void restoreLocalPose(const glm::vec3& p, const glm::quat& q);
    glm::vec3 localEulerAngles() const;               // degrees
    void setLocalEulerAngles(const glm::vec3& degrees);

    // World values.
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;                     // product of scales down the chain
    void setPosition(const glm::vec3& p);
    void setRotation(const glm::quat& q);
    void setPositionAndRotation(const glm::vec3& p, const glm::quat& q);
    glm::vec3 eulerAngles() const;                    // degrees
    void setEulerAngles(const glm::vec3& degrees);

    glm::vec3 forward() const;                        // world +Z of this transform
    glm::vec3 right() const;                          // world +X
    glm::vec3 up() const;                             // world +Y

    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 transformDirection(const glm::vec3& local) const;      // rotation only
    glm::vec3 inverseTransformDirection(const glm::vec3& world) const;
    glm::vec3 transformVector(const glm::vec3& local) const;         // rotation and scale
    glm::vec3 inverseTransformVector(const glm::vec3& world) const;

    void translate(const glm::vec3& worldOffset);
    void rotate(const glm::quat& localDelta);  // applied in local space

    // Tree. Re-parenting keeps the world pose unless keepWorldPose is false, in
    // which case the local values stay and the world pose follows the new parent.
    // A parent inside this transform's own subtree is refused (returns false).
    Transform* parent() const { return parent_; }
    bool setParent(Transform* newParent, bool keepWorldPose = true);
    const std::vector<Transform*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    Transform* child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    Transform& root();
    bool isChildOf(const Transform& ancestor) const;  // true for itself too
    // Finds a descendant by a "/"-separated path of child names.
    Transform* find(std::string_view path) const;

    // Increases whenever the world pose of this transform may have changed
    // (including through an ancestor). Physics uses it to notice teleports.
    std::uint64_t poseVersion() const;
    // Increases whenever any transform changes parent.
    static std::uint64_t hierarchyVersion();

    // For systems that keep copies of many world poses that seldom move: any
    // change that may move a watched transform (its own, an ancestor's or a new
    // parent) raises watchedMoves(), so while it stays the same no watched pose
    // needs looking at. A change reaches a watched transform only while it is
    // clean, so the watcher reads its world pose whenever it takes its copy.
    // Watches count: each watch() needs its unwatch().
    void watch() { ++watchers_; }
    void unwatch() { --watchers_; }
    static std::uint64_t watchedMoves();

private:
    void markDirty();
    void update() const;

    SceneObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    std::uint64_t version_ = 0;
    int watchers_ = 0;

    mutable bool dirty_ = true;
    mutable glm::mat4 world_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 worldScale_{1.0f};
};

}  // namespace engine
