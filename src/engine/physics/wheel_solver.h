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
    // each body's first wheel; bodies that cannot reach each other through their
    // wheels (none stands on anything that moves) may be solved side by side, with
    // the results they would get in that order. Needs current bounding boxes (for
    // the ground rays).
    static void run(PhysicsWorld& world, const std::vector<WheelCollider*>& wheels, float dt);

private:
    struct Step;  // one body's wheels through one step (wheel_solver.cpp)
    // Bodies whose rows run side by side: independent chains of arithmetic keep the
    // core busy where one body's rows, each waiting on the last, leave it idle.
    static constexpr int kBatch = 4;

    // The wheels of each body (its substep settings are the first wheel's), in stages:
    // 0. the body's motion; false when it sleeps and nothing wakes it;
    static bool begin(Step& step, physics_detail::BodyRecord& body, const std::vector<WheelCollider*>& wheels, float dt);
    // 1. each wheel's ray (positions only, so it may run before earlier bodies' velocities are final);
    static void castRays(PhysicsWorld& world, Step& step, const std::vector<WheelCollider*>& wheels,
                         const physics_detail::MovingBoxes& moving);
    // 2. suspension load (pushed into the body) and contact frame;
    static void loadSuspension(Step& step);
    // 3. what stays the same through the sub-steps: curves, motor spin-up, brake and rolling torque;
    static void prepareSubsteps(Step& step);
    // 4. per sub-step: the slips and the grip each tyre and brake may pass on;
    static void limitGrip(Step& step);
    // 5. per sub-step: the impulse rows, longitudinal, lateral and brake, a few passes,
    //    of N bodies side by side (their rows do not touch each other);
    template <int N>
    static void solveRows(Step* const* steps);
    // 6. velocities to the body, spin and contact to the wheels, reactions to moving ground.
    static void writeBack(Step& step);
    // Stages 4 to 6 of up to kBatch bodies that stand on nothing that moves.
    static void solveBatch(Step* const* steps, int count);
};

}  // namespace engine
