#pragma once
// The vertices of one mesh in small blocks of near neighbours, each block with a
// box around its vertices. A pass that only touches vertices within a radius of
// one point (a dent) tests the boxes first and leaves out every block that cannot
// reach, so a small dent on a big mesh visits a small part of it.
//
// Vertices are moved through moveInReach(), and a block's box only ever grows to
// hold where they went, so it holds every position its vertices have had since
// build(). An array assigned back to earlier positions is therefore still served
// right; vertices moved any other way need a new build().

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

namespace damage {

class VertexBlocks {
public:
    static constexpr std::size_t kBlockSize = 32;

    // Groups the vertices by where they are now (neighbours in space share a block).
    void build(const std::vector<glm::vec3>& vertices);
    // Whether the last build() was for this array (same storage, same length).
    bool builtFor(const std::vector<glm::vec3>& vertices) const {
        return built_ && vertices.data() == source_ && vertices.size() == order_.size();
    }

    std::size_t blockCount() const { return boxes_.size(); }
    // The index in the array given to build() of the vertex in `slot`.
    std::uint32_t indexAt(std::size_t slot) const { return order_[slot]; }
    // The indices of the block's vertices in the array given to build().
    std::span<const std::uint32_t> indices(std::size_t block) const {
        const std::size_t first = block * kBlockSize;
        return {order_.data() + first, std::min(kBlockSize, order_.size() - first)};
    }

    // Moves every vertex of the array given to build() whose squared distance
    // d2 = glm::dot(vertex - point, vertex - point) is below r2 (exactly the ones a
    // test of each would find) to vertex + push * scale(slot, vertex, d2), and
    // grows the boxes to hold the new positions. Returns whether any was reached.
    // A slot is the vertex's place in block order (the vertex is indexAt(slot)),
    // the same until the next build(): what a caller keeps per vertex, kept by
    // slot, is read in the order the vertices are visited.
    template <class Scale>
    bool moveInReach(std::vector<glm::vec3>& vertices, const glm::vec3& point, float r2, const glm::vec3& push,
                     Scale&& scale) {
        glm::vec3* const v = vertices.data();
        const glm::vec3 reach = glm::abs(push);
        // The blocks in reach first, without a branch per block, as below for vertices.
        nearBlocks_.resize(boxes_.size());
        std::size_t nearCount = 0;
        for (std::size_t b = 0; b < boxes_.size(); ++b) {
            nearBlocks_[nearCount] = static_cast<std::uint32_t>(b);
            nearCount += outOfReach(boxes_[b], point, r2) ? 0 : 1;
        }
        bool reached = false;
        for (std::size_t n = 0; n < nearCount; ++n) {
            const std::size_t b = nearBlocks_[n];
            // The distance tests first, without a branch per vertex (whether a vertex
            // near the edge of the reach is in is hard to foresee), then the moves.
            std::uint32_t inReach[kBlockSize];
            float inReachD2[kBlockSize];
            std::size_t count = 0;
            const std::size_t first = b * kBlockSize, end = std::min(first + kBlockSize, order_.size());
            for (std::size_t slot = first; slot < end; ++slot) {
                const glm::vec3 offset = v[order_[slot]] - point;
                const float d2 = glm::dot(offset, offset);
                inReach[count] = static_cast<std::uint32_t>(slot);
                inReachD2[count] = d2;
                count += d2 < r2 ? 1 : 0;
            }
            if (count == 0) continue;
            reached = true;
            // The largest |scale| of the block's moves; a NaN one leaves a vertex
            // that no distance test passes again, so it need not be held.
            float most = -1.0f;
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t slot = inReach[k];
                glm::vec3& vertex = v[order_[slot]];
                const float s = scale(slot, static_cast<const glm::vec3&>(vertex), inReachD2[k]);
                vertex += push * s;
                most = std::max(most, std::fabs(s));
            }
            if (most < 0.0f) continue;
            // Each coordinate moved by a rounded push * s, which is no larger than the
            // rounded |push| * most, and rounding keeps order: the grown box holds it.
            const glm::vec3 step = reach * most;
            Box& box = boxes_[b];
            box.lo = glm::min(box.lo, box.lo - step);
            box.hi = glm::max(box.hi, box.hi + step);
        }
        return reached;
    }

private:
    struct Box {
        glm::vec3 lo, hi;
    };
    // True when no vertex inside the box can pass d2 < r2.
    static bool outOfReach(const Box& b, const glm::vec3& point, float r2) {
        const glm::vec3 gap = glm::max(glm::max(b.lo - point, point - b.hi), glm::vec3(0.0f));
        // Rounding is monotonic, so no vertex inside the box gets a smaller d2 than
        // its nearest corner or face; the factor allows for a build that fuses the
        // vertex sums into other instructions than these.
        return glm::dot(gap, gap) * 0.9999f >= r2;
    }
    std::vector<std::uint32_t> order_;  // vertex indices, block after block
    std::vector<Box> boxes_;
    std::vector<std::uint32_t> nearBlocks_;  // scratch of moveInReach
    const glm::vec3* source_ = nullptr;  // identifies the array, never read through
    bool built_ = false;
};

}  // namespace damage
