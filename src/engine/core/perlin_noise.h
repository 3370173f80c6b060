#pragma once
// Two-dimensional gradient noise for procedural variation (e.g. uneven dents).

namespace engine {

// Smooth noise in [0, 1]; exactly 0.5 at integer lattice points; the same for the same input on
// every run; periodic with period 256 in x and in y. Non-finite input gives 0.5.
float perlinNoise(float x, float y);

}  // namespace engine
