/*
 * Keeps local poses as the source of truth and derives world matrix, rotation and scale from them
 * on demand. Setters, including the world-space ones, end in local values and markDirty(), which
 * flags the subtree; the world getters call update(), which recomputes only flagged transforms,
 * parents first. The rule that makes this work is that everything below a dirty transform is dirty
 * too. Three process-wide counters let other code detect moves and re-parenting without comparing
 * poses.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <atomic>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/math/math.h"

namespace engine {

namespace {
// Shared by all transforms, so versions taken from different ones can be compared: the larger is
// the later change.
std::uint64_t g_poseCounter = 0;
std::uint64_t g_hierarchyCounter = 0;
std::uint64_t g_watchedMoves = 0;
}

void Transform::markDirty() {
    // The version and the watch counter rise before the early return, so a second move of a
    // transform nobody has read in between still shows in them.
    version_ = ++g_poseCounter;
    if (watchers_ > 0) ++g_watchedMoves;
    if (dirty_) return;  // descendants of a dirty transform are dirty already
    dirty_ = true;
    for (Transform* c : children_) c->markDirty();
}

void Transform::update() const {
    if (!dirty_) return;
    // Translation times rotation times scale, written out: the products with the
    // identity and the diagonal only copy and scale columns, and this runs for
    // every moved transform that is read.
    glm::mat4 local = glm::mat4_cast(localRotation_);
    // Each scale factor belongs to one column, the image of that local axis: a scale of (2, 1, 1)
    // doubles only local[0].
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = glm::vec4(localPosition_, 1.0f);
    if (parent_) {
        // Asking the parent through its getter updates it first, so the recursion climbs to the
        // nearest clean ancestor and a clean transform has no dirty one above it.
        world_ = parent_->localToWorldMatrix() * local;
        worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
        // Multiplied per axis, so shear from a rotated child under a non-uniform scale appears in
        // world_ but not here.
        worldScale_ = parent_->lossyScale() * localScale_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    dirty_ = false;
}

void Transform::setLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    markDirty();
}
void Transform::setLocalRotation(const glm::quat& q) {
    localRotation_ = glm::normalize(q);
    markDirty();
}
void Transform::restoreLocalPose(const glm::vec3& p, const glm::quat& q) {
    localPosition_ = p;
    localRotation_ = q;
    markDirty();
}
void Transform::setLocalScale(const glm::vec3& s) {
    localScale_ = s;
    markDirty();
}
glm::vec3 Transform::localEulerAngles() const { return quatToEuler(localRotation_); }
void Transform::setLocalEulerAngles(const glm::vec3& degrees) { setLocalRotation(eulerToQuat(degrees)); }

glm::vec3 Transform::position() const { return glm::vec3(localToWorldMatrix()[3]); }
glm::quat Transform::rotation() const {
    update();
    return worldRotation_;
}
glm::vec3 Transform::lossyScale() const {
    update();
    return worldScale_;
}

void Transform::setPosition(const glm::vec3& p) {
    // The point is taken into the parent's space: with an unrotated parent at x = 10 and scale 2,
    // world x = 14 becomes local x = (14 - 10) / 2 = 2.
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}
void Transform::setRotation(const glm::quat& q) {
    // World rotation is parent times local, so the parent's inverse goes on the left.
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
void Transform::setPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    setPosition(p);
    setRotation(q);
}
glm::vec3 Transform::eulerAngles() const { return quatToEuler(rotation()); }
void Transform::setEulerAngles(const glm::vec3& degrees) { setRotation(eulerToQuat(degrees)); }

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

const glm::mat4& Transform::localToWorldMatrix() const {
    update();
    return world_;
}
glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
    // Rotation and scale inverted separately: cheaper and better conditioned than
    // inverting the matrix, and exact for the non-skewed chains we build.
    glm::vec3 d = glm::inverse(rotation()) * (world - position());
    const glm::vec3 s = lossyScale();
    // An axis scaled to zero has no inverse; it yields 0 instead of infinity or NaN.
    return {s.x != 0 ? d.x / s.x : 0.0f, s.y != 0 ? d.y / s.y : 0.0f, s.z != 0 ? d.z / s.z : 0.0f};
}
glm::vec3 Transform::transformDirection(const glm::vec3& local) const { return rotation() * local; }
glm::vec3 Transform::inverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(rotation()) * world;
}
glm::vec3 Transform::transformVector(const glm::vec3& local) const {
    // With w = 0 the matrix's translation column drops out.
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 0.0f));
}
glm::vec3 Transform::inverseTransformVector(const glm::vec3& world) const {
    glm::vec3 d = glm::inverse(rotation()) * world;
    const glm::vec3 s = lossyScale();
    return {s.x != 0 ? d.x / s.x : 0.0f, s.y != 0 ? d.y / s.y : 0.0f, s.z != 0 ? d.z / s.z : 0.0f};
}

void Transform::translate(const glm::vec3& worldOffset) { setPosition(position() + worldOffset); }
// The delta on the right turns about the transform's own axes; on the left it would turn about the
// parent's.
void Transform::rotate(const glm::quat& localDelta) { setLocalRotation(localRotation_ * localDelta); }

bool Transform::setParent(Transform* newParent, bool keepWorldPose) {
    if (newParent == parent_) return true;
    // isChildOf() also counts the transform itself, so this refuses self-parenting as well as
    // descendants. A cycle would keep the loops that climb parent_ from ending.
    if (newParent && newParent->isChildOf(*this)) return false;
    // The world pose has to be read before the links change, since it is derived through the old
    // parent.
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = newParent;
    ++g_hierarchyCounter;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorldPose) {
        if (parent_) {
            const glm::vec3 ps = parent_->lossyScale();
            localPosition_ = parent_->inverseTransformPoint(worldPos);
            localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * worldRot);
            // Dividing by the parent's scale restores the world scale: 6 under a parent of 2
            // becomes 3. Where the parent's scale is 0 no local value can do that, so the world
            // scale is stored as it is.
            localScale_ = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                           ps.z != 0 ? worldScale.z / ps.z : worldScale.z};
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    dirty_ = false;  // force the recursion to reach every descendant
    markDirty();
    return true;
}

int Transform::siblingIndex() const {
    // A root gives 0, the same answer as a first child.
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& list = parent_->children_;
    std::erase(list, this);
    // The clamp uses the list without this transform, so the index is its final position: in A, B,
    // C, D, moving A to 2 gives B, C, A, D, and moving it to 99 puts it last.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

std::uint64_t Transform::hierarchyVersion() { return g_hierarchyCounter; }
std::uint64_t Transform::watchedMoves() { return g_watchedMoves; }

std::uint64_t Transform::poseVersion() const {
    std::uint64_t v = 0;
    // The maximum over the chain is needed because markDirty() stops at transforms that are
    // already dirty, leaving version_ below them behind. If this one has 5 and its parent 7, the
    // result is 7. Re-parenting stamps a fresh highest number, so the result does not drop under a
    // parent with older versions.
    for (const Transform* t = this; t; t = t->parent_) v = std::max(v, t->version_);
    return v;
}

}  // namespace engine
