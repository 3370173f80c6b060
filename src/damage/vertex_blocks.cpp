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
    // Blocks are runs of vertices along a Z-order curve through a grid over the
    // mesh, about four vertices a cell: near on the curve is near in space,
    // whatever order the mesh lists its vertices in. A counting sort over the
    // cells keeps this linear in the vertex count, as it is done for every mesh
    // of every car at load.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const glm::vec3& v : vertices)
        if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
    int bits = 1;  // per axis
    while (bits < 7 && (std::size_t{1} << (3 * bits)) * 4 < vertices.size()) ++bits;
    const float top = static_cast<float>((1 << bits) - 1);
    const float extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    const float scale = extent > 0.0f && std::isfinite(extent) ? top / extent : 0.0f;
    auto cell = [&](float c, float from) {
        const float q = (c - from) * scale;
        // Vertices that are not finite all go to cell 0; their boxes are set apart below.
        return q >= 0.0f ? static_cast<std::uint32_t>(std::min(q, top)) : 0u;
    };
    std::vector<std::uint32_t> keys(vertices.size());
    std::vector<std::uint32_t> starts((std::size_t{1} << (3 * bits)) + 1, 0);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const glm::vec3& v = vertices[i];
        keys[i] = spreadBits(cell(v.x, lo.x)) | spreadBits(cell(v.y, lo.y)) << 1 | spreadBits(cell(v.z, lo.z)) << 2;
        ++starts[keys[i] + 1];
    }
    for (std::size_t c = 1; c < starts.size(); ++c) starts[c] += starts[c - 1];
    order_.resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) order_[starts[keys[i]]++] = static_cast<std::uint32_t>(i);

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
