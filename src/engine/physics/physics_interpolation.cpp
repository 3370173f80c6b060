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
}  // namespace

void PhysicsWorld::rememberPosesBeforeStep() {
    // A frame that drew and never put the simulated poses back must not feed a
    // drawn pose to the step as if game code had moved the body.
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

void PhysicsWorld::beforeFrameCallbacks() {
    const double step = Time::fixedDeltaTime();
    const float share = step > 0.0 ? clamp01(static_cast<float>((Time::exactTime() - Time::exactFixedTime()) / step)) : 1.0f;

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
        if (!h.valid || !drawsBetweenSteps(b)) continue;
        if (t.poseVersion() != h.afterVersion) {
            // Moved by game code after the step (a reset in a collision callback): shown where it was put.
            h.valid = false;
            continue;
        }
        glm::vec3 p;
        glm::quat q;
        blendedPose(h, b.body->interpolation() == RigidbodyInterpolation::Extrapolate, share, static_cast<float>(step), p, q);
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
    for (auto& rec : bodies_)
        if (rec->poses.inFrame) rec->poses.frameVersion = rec->body->transform().poseVersion();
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
            // Game code placed it during the frame: that pose stands, and the world
            // takes it in as a teleport. Until the next step it is drawn as placed.
            h.valid = false;
        }
    }
    // Local values, put back as they were, give the simulated world pose bit for bit.
    for (BodyRecord* b : untouched) {
        if (!b->poses.drawn) continue;
        b->body->transform().restoreLocalPose(b->poses.simulatedLocalPosition, b->poses.simulatedLocalRotation);
    }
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
