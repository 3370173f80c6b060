// Drawn poses of interpolated and extrapolated bodies between fixed steps.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/time.h"
#include "engine/math/math.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_bullet_parts.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {

using namespace physics_detail;

namespace physics_detail {

void blendedPose(const PoseHistory& h, bool extrapolate, float share, float stepSeconds, glm::vec3& position,
                 glm::quat& rotation) {
    share = clamp01(share);
    if (!extrapolate) {
        position = h.beforePosition + (h.afterPosition - h.beforePosition) * share;
        rotation = nlerp(h.beforeRotation, h.afterRotation, share);
        return;
    }
    const float t = share * stepSeconds;
    position = h.afterPosition + h.originVelocity * t;
    const float rate = glm::length(h.angularVelocity);
    rotation = h.afterRotation;
    if (rate * t > 1e-7f) rotation = glm::normalize(glm::angleAxis(rate * t, h.angularVelocity / rate) * h.afterRotation);
}

}  // namespace physics_detail

namespace {
bool drawsBetweenSteps(const BodyRecord& b) { return b.body->interpolation() != RigidbodyInterpolation::None; }

int depthOf(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
    return depth;
}

// The share of a step that game time has run past the latest fixed step.
float drawShare() {
    const double step = Time::fixedDeltaTime();
    return step > 0.0 ? clamp01(static_cast<float>((Time::exactTime() - Time::exactFixedTime()) / step)) : 1.0f;
}

// This frame's drawn pose, or false when the body is shown where its transform is.
bool blendNow(const BodyRecord& b, glm::vec3& position, glm::quat& rotation) {
    const PoseHistory& h = b.poses;
    if (!h.valid || !b.inWorld || !drawsBetweenSteps(b)) return false;
    // Moved by game code since the step (a reset, a respawn): shown where it was put,
    // never swept across the jump.
    if (b.body->transform().poseVersion() != h.afterVersion) return false;
    blendedPose(h, b.body->interpolation() == RigidbodyInterpolation::Extrapolate, drawShare(), Time::fixedDeltaTime(),
                position, rotation);
    return true;
}
}  // namespace

void PhysicsWorld::rememberPosesBeforeStep() {
    // Drawing that never put the simulated poses back must not reach the step as a teleport.
    for (auto& rec : bodies_)
        if (rec->poses.inFrame) {
            afterDrawing();
            break;
        }
    for (auto& rec : bodies_) {
        PoseHistory& h = rec->poses;
        if (!drawsBetweenSteps(*rec)) {
            h.valid = false;
            continue;
        }
        // Taken from the transform, not the last step: a teleport since then is
        // where this step starts, so the drawing never sweeps across it.
        const Transform& t = rec->body->transform();
        h.beforePosition = t.position();
        h.beforeRotation = t.rotation();
    }
}

void PhysicsWorld::rememberPosesAfterStep() {
    for (auto& rec : bodies_) {
        BodyRecord& b = *rec;
        PoseHistory& h = b.poses;
        h.valid = drawsBetweenSteps(b) && b.inWorld;
        if (!h.valid) continue;
        const Transform& t = b.body->transform();
        h.afterPosition = t.position();
        h.afterRotation = t.rotation();
        const glm::vec3 w = toGlm(b.rb->getAngularVelocity());
        h.angularVelocity = w;
        h.originVelocity = toGlm(b.rb->getLinearVelocity()) + glm::cross(w, h.afterPosition - toGlm(b.rb->getCenterOfMassPosition()));
        h.afterVersion = t.poseVersion();
    }
}

bool PhysicsWorld::drawnPose(const RigidBody& body, glm::vec3& position, glm::quat& rotation) const {
    const BodyRecord* b = recordOf(body);
    if (b && !b->poses.inFrame && blendNow(*b, position, rotation)) return true;
    // While drawing, the drawn pose is on the transform already.
    position = body.transform().position();
    rotation = body.transform().rotation();
    return b && b->poses.drawn;
}

void PhysicsWorld::beforeDrawing() {
    struct Drawn {
        int depth;
        BodyRecord* body;
        glm::vec3 position;
        glm::quat rotation;
    };
    std::vector<Drawn> drawn;
    bool nested = false;
    // Every decision is made before any pose is written: writing a parent moves its children.
    for (auto& rec : bodies_) {
        BodyRecord& b = *rec;
        PoseHistory& h = b.poses;
        h.drawn = false;
        h.inFrame = b.inWorld;
        if (!b.inWorld) continue;
        const Transform& t = b.body->transform();
        h.seenBeforeFrame = b.seenPose == t.poseVersion();
        glm::vec3 p;
        glm::quat q;
        if (!blendNow(b, p, q)) continue;
        const int depth = depthOf(t);
        // A resting body needs no write; a nested one is always written, since its parent may move.
        if (depth == 0 && p == t.position() && q == t.rotation()) continue;
        nested |= depth > 0;
        drawn.push_back({depth, &b, p, q});
    }
    if (nested) std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& x, const Drawn& y) { return x.depth < y.depth; });
    for (Drawn& d : drawn) {
        Transform& t = d.body->body->transform();
        PoseHistory& h = d.body->poses;
        h.simulatedLocalPosition = t.localPosition();
        h.simulatedLocalRotation = t.localRotation();
        t.setPositionAndRotation(d.position, d.rotation);
        h.drawn = true;
    }
    for (auto& rec : bodies_) {
        PoseHistory& h = rec->poses;
        if (!h.inFrame) continue;
        h.frameVersion = rec->body->transform().poseVersion();
        // A query while drawing brings the world up to date: a drawn pose (its own or a
        // drawn ancestor's) must not reach it as a teleport.
        if (h.seenBeforeFrame) rec->seenPose = h.frameVersion;
    }
}

void PhysicsWorld::afterDrawing() {
    std::vector<BodyRecord*> untouched;
    for (auto& rec : bodies_) {
        PoseHistory& h = rec->poses;
        if (!h.inFrame) continue;
        // The version covers the ancestors too: a moved parent counts as moving the body.
        if (rec->body->transform().poseVersion() == h.frameVersion) {
            untouched.push_back(rec.get());
        } else if (h.drawn) {
            // Placed by a draw hook: that pose stands, and the world takes it in as a
            // teleport. Until the next step it is drawn as placed.
            h.valid = false;
        }
    }
    // Local values, put back as they were, give the simulated world pose bit for bit.
    for (BodyRecord* b : untouched)
        if (b->poses.drawn) b->body->transform().restoreLocalPose(b->poses.simulatedLocalPosition, b->poses.simulatedLocalRotation);
    for (BodyRecord* b : untouched) {
        PoseHistory& h = b->poses;
        const std::uint64_t v = b->body->transform().poseVersion();
        if (h.drawn) h.afterVersion = v;
        // Otherwise the world would take the restored pose (of the body or of a drawn
        // ancestor) for a teleport, set its Bullet pose from it and wake it: the
        // simulation would depend on the drawing.
        if (h.seenBeforeFrame) b->seenPose = v;
    }
    for (auto& rec : bodies_) rec->poses.drawn = rec->poses.inFrame = false;
}

}  // namespace engine
