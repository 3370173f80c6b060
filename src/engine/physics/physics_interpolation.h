#pragma once
// What the drawing of a body between two fixed steps needs (engine internal).
//
// Physics advances in fixed steps, frames come at their own rate: a body drawn
// at its latest physics pose stands still in frames without a step and jumps in
// frames with two. A body set to Interpolate is drawn at the blend of the poses
// before and after the latest step by the share of a step that game time has
// run past it (Extrapolate: the latest pose carried on by its velocity for that
// share). The drawn pose is put on the object's transform for the draw hooks
// only and the simulated pose goes back right after, bit for bit: every callback,
// fixed step or frame, sees the simulated pose, so no game code can turn a drawn
// pose into a physics change (parts that come loose in frame callbacks keep
// their world pose) and a run gives the same steps at any frame rate. Frame work
// that must match the picture asks PhysicsWorld::drawnPose.

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::physics_detail {

struct PoseHistory {
    // World pose of the object just before and just after its latest step.
    glm::vec3 beforePosition{0.0f}, afterPosition{0.0f};
    glm::quat beforeRotation{1.0f, 0.0f, 0.0f, 0.0f}, afterRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // After the step: velocity of the object's origin and angular velocity (world).
    glm::vec3 originVelocity{0.0f}, angularVelocity{0.0f};
    // The transform's pose version when the step wrote afterPosition: anything else
    // means game code moved the object since (a teleport is shown as it is).
    std::uint64_t afterVersion = 0;
    bool valid = false;

    // While the frame is drawn: whether a drawn pose is on the transform, the simulated
    // local pose to put back, the pose version once every drawn pose was written (any
    // other afterwards means a draw hook moved it or an ancestor), and whether the
    // world had taken in the simulated pose before. Kept for every body, drawn or
    // not: a body below a drawn one is moved along with it.
    bool drawn = false;
    glm::vec3 simulatedLocalPosition{0.0f};
    glm::quat simulatedLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::uint64_t frameVersion = 0;
    bool seenBeforeFrame = false;
    bool inFrame = false;
};

// The pose drawn `share` (0..1) of a step after the step before the latest one
// (Interpolate), or after the latest step (Extrapolate).
void blendedPose(const PoseHistory& h, bool extrapolate, float share, float stepSeconds, glm::vec3& position,
                 glm::quat& rotation);

}  // namespace engine::physics_detail
