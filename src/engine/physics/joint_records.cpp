/*
 * Describes the joint settings to the reflection system, pairing each record's members with their
 * field names.
 */
#include "engine/physics/joint_records.h"

#include "engine/core/reflection.h"

namespace engine {

// The names follow the enum's order, so Limited, value 1, is names[1]. The argument only selects
// the overload.
std::span<const char* const> enumNames(JointMotion) {
    static constexpr const char* names[] = {"Locked", "Limited", "Free"};
    return names;
}

void JointSpring::reflect(Fields& f) {
    f("spring", spring);
    f("damper", damper);
    f("targetPosition", targetPosition);
}

void JointLimits::reflect(Fields& f) {
    f("min", min);
    f("max", max);
    f("bounciness", bounciness);
}

void SoftJointLimit::reflect(Fields& f) {
    f("limit", limit);
    f("bounciness", bounciness);
    f("contactDistance", contactDistance);
}

void SoftJointLimitSpring::reflect(Fields& f) {
    f("spring", spring);
    f("damper", damper);
}

}  // namespace engine
