#pragma once
// Plain settings records of the joints (and of the wheel suspension spring).

#include <limits>
#include <span>

namespace engine {

class Fields;

// How a configurable joint lets one axis move.
enum class JointMotion { Locked, Limited, Free };
std::span<const char* const> enumNames(JointMotion);

// A spring towards a target. Hinge: spring in N m per radian, damper in N m s per
// radian, targetPosition in degrees. Wheel suspension: N/m, N s/m, and the target
// as a fraction of the travel (0 fully extended, 1 fully compressed).
struct JointSpring {
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;
    void reflect(Fields& f);
};

// Hinge angle limits in degrees; bounciness 0..1 is the share of speed kept when a limit is hit.
struct JointLimits {
    float min = 0.0f;
    float max = 0.0f;
    float bounciness = 0.0f;
    void reflect(Fields& f);
};

// One limit of a configurable joint: metres for the linear limit, degrees for the angular ones.
struct SoftJointLimit {
    float limit = 0.0f;
    float bounciness = 0.0f;
    float contactDistance = 0.0f;  // kept for scene data; the solver does not use it
    void reflect(Fields& f);
};

// Softness of a limit: spring N/m (0 = hard), damper N s/m.
struct SoftJointLimitSpring {
    float spring = 0.0f;
    float damper = 0.0f;
    void reflect(Fields& f);
};

}  // namespace engine
