#pragma once
// Seedable random numbers that come out the same on every platform for the same seed: only the
// raw Mersenne Twister stream is used (the standard distributions differ between libraries).

#include <cstdint>
#include <random>

#include <glm/glm.hpp>

namespace engine {

class Random {
public:
    static constexpr std::uint32_t kDefaultSeed = 5489u;
    // range(float) picks one of kFloatSteps + 1 evenly spaced values, both ends included.
    static constexpr std::uint32_t kFloatSteps = 1u << 24;

    explicit Random(std::uint32_t seed = kDefaultSeed) : engine_(seed) {}

    // Restarts the sequence.
    void seed(std::uint32_t value) { engine_.seed(value); }

    // Uniform in [a, b] with both ends possible; a > b is allowed and gives [b, a].
    float range(float a, float b);
    // Uniform in [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
    int range(int minInclusive, int maxExclusive);
    // Uniform in [0, 1], both ends possible.
    float value01() { return range(0.0f, 1.0f); }
    // Uniform point in the solid unit ball.
    glm::vec3 insideUnitSphere();
    // Uniform unit-length direction.
    glm::vec3 onUnitSphere();
    // Raw 32 random bits.
    std::uint32_t nextBits() { return static_cast<std::uint32_t>(engine_()); }

    // The value for step k of kFloatSteps between a and b: exactly a at 0, exactly b at
    // kFloatSteps, never outside [min(a, b), max(a, b)]; k is limited to kFloatSteps.
    static float fromStep(float a, float b, std::uint32_t k);

private:
    // Uniform in [0, count) by rejection, so no value is favoured; count > 0.
    std::uint32_t below(std::uint32_t count);

    std::mt19937 engine_;
};

// The process-wide generator (the headless runner seeds it from --seed).
Random& globalRandom();
void seedGlobalRandom(std::uint32_t seed);

}  // namespace engine
