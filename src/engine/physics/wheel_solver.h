#pragma once
// Runs the wheel colliders of one step, before Bullet integrates (engine internal).

#include <vector>

namespace engine {

class PhysicsWorld;
class WheelCollider;
namespace physics_detail {
struct BodyRecord;
}

struct WheelSolver {
    // Suspension, tyre forces and spin of every wheel, body by body in the order of
    // each body's first wheel. Needs current bounding boxes (for the ground rays).
    static void run(PhysicsWorld& world, const std::vector<WheelCollider*>& wheels, float dt);

private:
    // The wheels of one body (its substep settings are the first wheel's).
    static void solveBody(PhysicsWorld& world, physics_detail::BodyRecord& body,
                          const std::vector<WheelCollider*>& wheels, float dt);
};

}  // namespace engine
