/*
 * Checks that the pixel buffer matches the stated size, then encodes it as a PNG through
 * stb_image_write, whose implementation is compiled here.
 */
#include "engine/render/screenshot.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine {

bool writePng(const std::string& path, glm::ivec2 size, const std::vector<std::uint8_t>& rgba, std::string& error) {
    if (size.x <= 0 || size.y <= 0 || rgba.size() != static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4) {
        error = "the captured image is empty or has the wrong size";
        return false;
    }
    // PNG rows go top-down; ours come bottom-up.
    stbi_flip_vertically_on_write(1);
    const int ok = stbi_write_png(path.c_str(), size.x, size.y, 4, rgba.data(), size.x * 4);
    // The flip setting outlives the call, so it is switched off again for other users of the
    // library.
    stbi_flip_vertically_on_write(0);
    if (!ok) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace engine
