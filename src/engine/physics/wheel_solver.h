#pragma once
// Runs the wheel colliders of one step, before Bullet integrates (engine internal).

#include <vector>

namespace engine {

class PhysicsWorld;
class WheelCollider;
namespace physics_detail {
struct BodyRecord;
class MovingBoxes;
}

struct WheelSolver {
    // Suspension, tyre forces and spin of every wheel, body by body in the order of
    // each body's first wheel. Needs current bounding boxes (for the ground rays).
    static void run(PhysicsWorld& world, const std::vector<WheelCollider*>& wheels, float dt);

private:
    struct Step;  // one body's wheels through one step (wheel_solver.cpp)

    // The wheels of one body (its substep settings are the first wheel's), in stages:
    static void solveBody(PhysicsWorld& world, physics_detail::BodyRecord& body,
                          const std::vector<WheelCollider*>& wheels, const physics_detail::MovingBoxes& moving, float dt);
    // 1. each wheel's ray, suspension load (pushed into the body) and contact frame;
    static void loadSuspension(PhysicsWorld& world, Step& step, const std::vector<WheelCollider*>& wheels);
    // 2. what stays the same through the sub-steps: curves, motor spin-up, brake and rolling torque;
    static void prepareSubsteps(Step& step);
    // 3. per sub-step: the slips and the grip each tyre and brake may pass on;
    static void limitGrip(Step& step);
    // 4. per sub-step: the impulse rows, longitudinal, lateral and brake, a few passes;
    static void solveRows(Step& step);
    // 5. velocities to the body, spin and contact to the wheels, reactions to moving ground.
    static void writeBack(Step& step);
};

}  // namespace engine
