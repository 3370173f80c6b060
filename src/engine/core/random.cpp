#include "engine/core/random.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Random::fromStep(float a, float b, std::uint32_t k) {
    // In double both products are exact (24-bit by 25-bit mantissas), so the ends come out
    // exact and the one rounding cannot leave the interval.
    const double u = static_cast<double>(std::min(k, kFloatSteps)) / kFloatSteps;
    const double v = static_cast<double>(a) * (1.0 - u) + static_cast<double>(b) * u;
    return std::clamp(static_cast<float>(v), std::min(a, b), std::max(a, b));
}

std::uint32_t Random::below(std::uint32_t count) {
    // Accept only draws under the largest multiple of count that fits in 32 bits.
    const std::uint64_t span = std::uint64_t{1} << 32;
    const std::uint64_t limit = span - span % count;
    for (;;) {
        const std::uint64_t x = nextBits();
        if (x < limit) return static_cast<std::uint32_t>(x % count);
    }
}

float Random::range(float a, float b) { return fromStep(a, b, below(kFloatSteps + 1)); }

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto count = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + below(count));
}

glm::vec3 Random::insideUnitSphere() {
    // Rejection from the cube keeps the ball uniform; about half of the draws are kept.
    for (;;) {
        const glm::vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec3 Random::onUnitSphere() {
    for (;;) {
        const glm::vec3 p = insideUnitSphere();
        const float lengthSquared = glm::dot(p, p);
        // Points near the centre would give a poorly defined direction.
        if (lengthSquared > 1e-6f) return p / std::sqrt(lengthSquared);
    }
}

Random& globalRandom() {
    static Random instance;
    return instance;
}

void seedGlobalRandom(std::uint32_t seed) { globalRandom().seed(seed); }

}  // namespace engine
