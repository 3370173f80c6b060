#pragma once
// Ground surfaces drawn by code rather than shipped as images: asphalt,
// concrete slabs, grass, gravel, sand and dirt. Each is a seamless tile whose
// linear brightness averages one half, so a material that maps it in world
// space (Material::worldTiling) multiplies its colour by twice the texel and
// keeps its colour on average. The same name always gives the same pixels.
//
// Material and scene files name them "generated:asphalt" and so on.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/texture.h"

namespace engine {

inline constexpr const char* kGeneratedTexturePrefix = "generated:";

// The surface names that can be generated.
const std::vector<std::string>& generatedSurfaceNames();
// A new texture of that surface (`size` texels square, a power of two), or
// nullptr for an unknown name.
TexturePtr generateSurfaceTexture(const std::string& surface, int size = 256);
// Smooth noise in one byte per texel, `size` square, `cells` lattice cells
// across at the first of `octaves` (each twice as fine, half as strong), tiling.
std::vector<std::uint8_t> tilingNoise(int size, int cells, int octaves, std::uint32_t seed);

}  // namespace engine
