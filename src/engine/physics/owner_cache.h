#pragma once
// The body that an object moves with, remembered between steps (engine internal).
// Finding it walks the object's ancestors and asks each of their components
// whether it is a body; the answer changes only when a body is registered or
// unregistered or when some object changes parent, so it is looked up again
// only then.

#include <cstdint>

namespace engine {

namespace physics_detail {
struct BodyRecord;
}

struct OwnerCache {
    physics_detail::BodyRecord* owner = nullptr;
    std::uint64_t bodiesVersion = ~std::uint64_t{0};     // PhysicsWorld's body registrations when looked up
    std::uint64_t hierarchyVersion = ~std::uint64_t{0};  // Transform::hierarchyVersion() then
};

}  // namespace engine
