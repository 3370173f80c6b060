#include "engine/core/perlin_noise.h"

namespace engine::perlin_detail {

float distantNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    // fmod is exact, so reducing first keeps the period exact and the integer cast in range.
    return noiseAt(std::fmod(x, static_cast<float>(kPeriod)), std::fmod(y, static_cast<float>(kPeriod)));
}

}  // namespace engine::perlin_detail
