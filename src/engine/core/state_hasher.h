#pragma once
// Folds bytes into a 64-bit FNV-1a hash: the state hashes that determinism
// tests compare step by step are built with it, so equal bits give equal hashes.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

class StateHasher {
public:
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h_ ^= p[i];
            h_ *= 1099511628211ull;
        }
    }
    void text(std::string_view s) { bytes(s.data(), s.size()); }
    // Trivially copyable values (floats, vectors, quaternions, flags) by their bits.
    template <class T>
    void value(const T& v) {
        bytes(&v, sizeof v);
    }
    std::uint64_t result() const { return h_; }

private:
    std::uint64_t h_ = 1469598103934665603ull;
};

}  // namespace engine
