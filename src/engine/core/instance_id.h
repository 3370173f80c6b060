#pragma once
// A process-wide unique number for render resources (meshes, textures,
// materials). A copy gets a fresh number, so GPU caches keyed by it never
// confuse a copy with its original, even when one is freed and another takes
// its address.

#include <atomic>
#include <cstdint>

namespace engine {

class InstanceId {
public:
    InstanceId() : value_(next()) {}
    InstanceId(const InstanceId&) : value_(next()) {}
    InstanceId& operator=(const InstanceId&) {
        value_ = next();
        return *this;
    }
    std::uint64_t value() const { return value_; }

private:
    static std::uint64_t next() {
        static std::atomic<std::uint64_t> counter{0};
        return ++counter;
    }
    std::uint64_t value_;
};

}  // namespace engine
