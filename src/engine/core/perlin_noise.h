#pragma once
// Two-dimensional gradient noise for procedural variation (e.g. uneven dents).
// Inline: the deformation evaluates it for every vertex it moves.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace engine {

namespace perlin_detail {

constexpr int kPeriod = 256;

// A fixed shuffle of 0..255, built at compile time from a small integer generator so the table
// is the same everywhere and there is no hand-written list to get wrong.
constexpr std::array<std::uint8_t, kPeriod> makePermutation() {
    std::array<std::uint8_t, kPeriod> p{};
    for (int i = 0; i < kPeriod; ++i) p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    std::uint32_t state = 0x2545F491u;
    for (int i = kPeriod - 1; i > 0; --i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const auto j = static_cast<std::size_t>(state % static_cast<std::uint32_t>(i + 1));
        const std::uint8_t swap = p[static_cast<std::size_t>(i)];
        p[static_cast<std::size_t>(i)] = p[j];
        p[j] = swap;
    }
    return p;
}

inline constexpr std::array<std::uint8_t, kPeriod> kPermutation = makePermutation();

// Eight unit gradients, 45 degrees apart.
constexpr float kDiagonal = 0.70710678118654752f;
inline constexpr std::array<float, 16> kGradients = {
    1.0f, 0.0f, kDiagonal, kDiagonal, 0.0f, 1.0f, -kDiagonal, kDiagonal,
    -1.0f, 0.0f, -kDiagonal, -kDiagonal, 0.0f, -1.0f, kDiagonal, -kDiagonal,
};

// With unit gradients the raw 2D value stays within +-sqrt(1/2); this spreads it over [-1, 1].
constexpr float kRawToUnit = 1.41421356237309505f;

inline int hash(int ix, int iy) {
    const int a = kPermutation[static_cast<std::size_t>(ix & (kPeriod - 1))];
    return kPermutation[static_cast<std::size_t>((a + iy) & (kPeriod - 1))];
}

inline float cornerContribution(int ix, int iy, float dx, float dy) {
    const auto g = static_cast<std::size_t>(hash(ix, iy) & 7) * 2;
    return kGradients[g] * dx + kGradients[g + 1] * dy;
}

// 6s^5 - 15s^4 + 10s^3: zero first and second derivatives at the lattice, so no visible creases.
inline float fade(float s) { return s * s * s * (s * (s * 6.0f - 15.0f) + 10.0f); }

// The noise at a point whose floor fits an int.
inline float noiseAt(float x, float y) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float dx = x - fx;
    const float dy = y - fy;

    const float n00 = cornerContribution(ix, iy, dx, dy);
    const float n10 = cornerContribution(ix + 1, iy, dx - 1.0f, dy);
    const float n01 = cornerContribution(ix, iy + 1, dx, dy - 1.0f);
    const float n11 = cornerContribution(ix + 1, iy + 1, dx - 1.0f, dy - 1.0f);

    const float u = fade(dx);
    const float v = fade(dy);
    const float bottom = n00 + (n10 - n00) * u;
    const float top = n01 + (n11 - n01) * u;
    const float raw = bottom + (top - bottom) * v;
    return std::clamp(0.5f + 0.5f * kRawToUnit * raw, 0.0f, 1.0f);
}

// Points too far out for noiseAt, and non-finite ones.
float distantNoise(float x, float y);

}  // namespace perlin_detail

// Smooth noise in [0, 1]; exactly 0.5 at integer lattice points; the same for the same input on
// every run; periodic with period 256 in x and in y. Non-finite input gives 0.5.
inline float perlinNoise(float x, float y) {
    // Below 2^23 a float's fraction is exact and its floor fits an int, and the
    // lattice hash wraps by masking: the same values as after reducing by the
    // period, without two fmod calls per point.
    constexpr float kExact = 8388608.0f;
    if (std::fabs(x) < kExact && std::fabs(y) < kExact) return perlin_detail::noiseAt(x, y);
    return perlin_detail::distantNoise(x, y);
}

}  // namespace engine
