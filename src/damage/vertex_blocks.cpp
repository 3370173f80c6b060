#include "damage/vertex_blocks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace damage {

namespace {

// The 10 low bits of v spread to every third bit.
std::uint32_t spreadBits(std::uint32_t v) {
    v &= 0x3ffu;
    v = (v | (v << 16)) & 0x030000ffu;
    v = (v | (v << 8)) & 0x0300f00fu;
    v = (v | (v << 4)) & 0x030c30c3u;
    v = (v | (v << 2)) & 0x09249249u;
    return v;
}

}  // namespace

void VertexBlocks::build(const std::vector<glm::vec3>& vertices) {
    // Blocks are runs of vertices along a Z-order curve through a 1024^3 grid over
    // the mesh: near on the curve is near in space, whatever order the mesh lists
    // its vertices in.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const glm::vec3& v : vertices)
        if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
    const float extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    const float scale = extent > 0.0f && std::isfinite(extent) ? 1023.0f / extent : 0.0f;
    auto cell = [&](float c, float from) {
        const float q = (c - from) * scale;
        // Vertices that are not finite all go to cell 0; their boxes are set apart below.
        return q >= 0.0f && q <= 1023.0f ? static_cast<std::uint32_t>(q) : 0u;
    };
    std::vector<std::uint64_t> keyed(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const glm::vec3& v = vertices[i];
        const std::uint64_t key = spreadBits(cell(v.x, lo.x)) | spreadBits(cell(v.y, lo.y)) << 1 |
                                  spreadBits(cell(v.z, lo.z)) << 2;
        keyed[i] = key << 32 | i;
    }
    std::sort(keyed.begin(), keyed.end());
    order_.resize(vertices.size());
    for (std::size_t i = 0; i < keyed.size(); ++i) order_[i] = static_cast<std::uint32_t>(keyed[i]);

    // A box starts empty (lo above hi, out of every reach); a vertex with a NaN
    // coordinate never passes a distance test and leaves it as it is.
    const float inf = std::numeric_limits<float>::infinity();
    boxes_.assign((vertices.size() + kBlockSize - 1) / kBlockSize, Box{glm::vec3(inf), glm::vec3(-inf)});
    for (std::size_t b = 0; b < boxes_.size(); ++b)
        for (std::uint32_t i : indices(b)) {
            boxes_[b].lo = glm::min(boxes_[b].lo, vertices[i]);
            boxes_[b].hi = glm::max(boxes_[b].hi, vertices[i]);
        }
    source_ = vertices.data();
    built_ = true;
}

}  // namespace damage
