#pragma once
// Writing captured frames to image files.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// Writes RGBA8 pixels (bottom row first, as OpenGL reads them) as a PNG file.
// False, with `error` set, when the size does not match or the file cannot be written.
bool writePng(const std::string& path, glm::ivec2 size, const std::vector<std::uint8_t>& rgbaBottomUp, std::string& error);

}  // namespace engine
