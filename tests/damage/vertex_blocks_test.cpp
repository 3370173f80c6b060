// The blocks may only leave out vertices that cannot be in reach: every pass
// must reach and move exactly the vertices that a test of each vertex finds,
// also after earlier passes moved vertices out of the boxes they started in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "damage/vertex_blocks.h"

using damage::VertexBlocks;

namespace {

struct Pass {
    glm::vec3 point;
    float r2;
    glm::vec3 push;
};

// What a pass over every vertex does: the vertices in reach, in index order, and the moved array.
struct Outcome {
    std::vector<std::uint32_t> reached;
    std::vector<float> d2s;
    std::vector<glm::vec3> vertices;
};

// The move factor depends on the vertex and its distance, as a dent's falloff and noise do.
float factor(std::uint32_t i, const glm::vec3& v, float d2) { return 1.0f - d2 * 0.5f + 0.25f * std::sin(v.x + static_cast<float>(i)); }

Outcome everyVertex(std::vector<glm::vec3> vertices, const Pass& pass) {
    Outcome o;
    for (std::uint32_t i = 0; i < vertices.size(); ++i) {
        const glm::vec3 offset = vertices[i] - pass.point;
        const float d2 = glm::dot(offset, offset);
        if (!(d2 < pass.r2)) continue;
        o.reached.push_back(i);
        o.d2s.push_back(d2);
        vertices[i] += pass.push * factor(i, vertices[i], d2);
    }
    o.vertices = std::move(vertices);
    return o;
}

// The same through the blocks; the visits come in block order and are sorted here.
Outcome throughBlocks(VertexBlocks& blocks, std::vector<glm::vec3>& vertices, const Pass& pass, bool* reachedAny) {
    std::vector<std::pair<std::uint32_t, float>> visits;
    *reachedAny = blocks.moveInReach(vertices, pass.point, pass.r2, pass.push, [&](std::size_t slot, const glm::vec3& v, float d2) {
        const std::uint32_t i = blocks.indexAt(slot);
        EXPECT_EQ(&v, &vertices[i]) << "the vertex of the slot";
        visits.emplace_back(i, d2);
        return factor(i, v, d2);
    });
    std::sort(visits.begin(), visits.end());
    Outcome o;
    for (const auto& [i, d2] : visits) {
        o.reached.push_back(i);
        o.d2s.push_back(d2);
    }
    o.vertices = vertices;
    return o;
}

// Bitwise, so that NaN coordinates compare equal to themselves.
bool sameBits(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b) {
    // An empty vector's data() may be null, which memcmp must not be given.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(glm::vec3)) == 0);
}

std::vector<glm::vec3> grid(int n, float step) {
    std::vector<glm::vec3> v;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) v.push_back(glm::vec3(x, y, z) * step);
    return v;
}

std::vector<glm::vec3> shuffled(std::vector<glm::vec3> v) {
    std::mt19937 rng(5);
    std::shuffle(v.begin(), v.end(), rng);
    return v;
}

std::vector<glm::vec3> scatter(int n, float extent) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-extent, extent);
    std::vector<glm::vec3> v;
    for (int i = 0; i < n; ++i) v.push_back({u(rng), u(rng), u(rng)});
    return v;
}

struct Case {
    std::string name;
    std::vector<glm::vec3> vertices;
    std::vector<Pass> passes;  // run in order on the same array
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

std::vector<Case> cases() {
    std::vector<Case> c;
    // Pushes of 1.5 m carry vertices far out of their blocks' first boxes; the
    // later passes aim at where they went.
    c.push_back({"grid, dents that follow the moved vertices", grid(12, 0.25f),
                 {{{1.5f, 1.5f, 1.5f}, 0.5f, {0, 0, 1.5f}},
                  {{1.5f, 1.5f, 3.2f}, 0.3f, {0, 0, 1.5f}},
                  {{1.5f, 1.5f, 4.8f}, 0.2f, {1.5f, 0, 0}},
                  {{3.0f, 1.5f, 4.6f}, 0.6f, {0, -0.1f, 0}}}});
    c.push_back({"shuffled grid (no order to lean on)", shuffled(grid(12, 0.25f)),
                 {{{0.5f, 2.0f, 1.0f}, 0.7f, {0.3f, 0, -0.9f}}, {{0.8f, 2.0f, 0.1f}, 0.4f, {0, 0, -2}}, {{0.8f, 2.0f, -1.9f}, 0.5f, {0, 0, 0}}}});
    c.push_back({"scatter, a reach of everything and of nothing", scatter(3000, 2.0f),
                 {{{0, 0, 0}, 100.0f, {0.01f, 0, 0}}, {{0.2f, -0.3f, 0.1f}, 0.0f, {1, 1, 1}}, {{5, 5, 5}, 1.0f, {1, 0, 0}},
                  {{0.2f, -0.3f, 0.1f}, 0.81f, {0, 0.5f, 0}}, {{0.2f, 0.2f, 0.1f}, 0.64f, {0, 0.5f, 0}}}});
    // On the sphere's edge: d2 equal to r2 stays out, one step less than d2 gets in.
    c.push_back({"vertices on the edge of the reach", {{1, 0, 0}, {0, 2, 0}, {0, 0, 0.5f}, {3, 4, 0}},
                 {{{0, 0, 0}, 1.0f, {0, 0, 0.1f}},
                  {{0, 0, 0}, std::nextafter(4.0f, 5.0f), {0, 0, 0.1f}},
                  {{0, 0, 0.1f}, 25.0f, {0, 0, 0}},
                  {{0, 0, 0.1f}, std::nextafter(25.0f + 0.01f, 0.0f), {0, 0, 0}}}});
    // A block whose nearest face is just inside the reach must not be left out.
    std::vector<glm::vec3> line, far;
    for (int i = 0; i < 64; ++i) line.push_back({static_cast<float>(i) * 0.1f, 0, 0});
    for (int i = 0; i < 64; ++i) far.push_back({5.0f + static_cast<float>(i) * 0.01f, 0, 0});
    c.push_back({"a block just within reach", far, {{{4, 0, 0}, std::nextafter(1.0f, 2.0f), {0, 0, 1}}}});
    // Far from the point the move factor turns negative: those vertices move
    // against the push, and the boxes must grow that way too.
    c.push_back({"moves against the push", line, {{{0, 0, 0}, 9.0f, {0, 0, 1}}, {{2.9f, 0, -4.3f}, 2.25f, {0, 0, 0}}}});
    // A vertex that is not a number is never in reach; an infinite one only for an infinite reach.
    c.push_back({"vertices that are not finite", {{kNaN, 0, 0}, {0, 0, 0}, {kInf, 0, 0}, {0, kNaN, kNaN}, {0.1f, 0, 0}},
                 {{{0, 0, 0}, 1.0f, {0, 1, 0}}, {{0, 1, 0}, kInf, {0, 1, 0}}, {{0, 2, 0}, 0.5f, {kNaN, 0, 0}}, {{0, 2, 0}, 4.0f, {0, 0, 1}}}});
    c.push_back({"a point or a push that is not finite", scatter(200, 1.0f),
                 {{{kNaN, 0, 0}, 1.0f, {1, 0, 0}}, {{0, 0, 0}, kNaN, {1, 0, 0}}, {{0, 0, 0}, 0.5f, {kInf, 0, 0}},
                  {{0, 0, 0}, 0.5f, {0, 0, 1}}, {{kInf, kInf, kInf}, kInf, {0, 0, 1}}}});
    c.push_back({"one vertex, the same point many times", std::vector<glm::vec3>(70, glm::vec3(0.5f)),
                 {{{0.5f, 0.5f, 0.5f}, 0.01f, {0, 0, -0.05f}}, {{0.5f, 0.5f, 0.5f}, 0.01f, {0, 0, -0.05f}}, {{0.5f, 0.5f, 0.4f}, 0.001f, {0, 0, 0}}}});
    c.push_back({"no vertices", {}, {{{0, 0, 0}, 1.0f, {0, 0, 1}}}});
    return c;
}

TEST(VertexBlocks, EveryPassReachesAndMovesExactlyWhatATestOfEachVertexFinds) {
    for (const Case& k : cases()) {
        SCOPED_TRACE(k.name);
        std::vector<glm::vec3> expected = k.vertices, actual = k.vertices;
        VertexBlocks blocks;
        blocks.build(actual);
        for (std::size_t p = 0; p < k.passes.size(); ++p) {
            SCOPED_TRACE("pass " + std::to_string(p));
            const Outcome want = everyVertex(expected, k.passes[p]);
            bool reachedAny = false;
            const Outcome got = throughBlocks(blocks, actual, k.passes[p], &reachedAny);
            EXPECT_EQ(got.reached, want.reached);
            EXPECT_EQ(got.d2s, want.d2s);
            EXPECT_TRUE(sameBits(got.vertices, want.vertices));
            EXPECT_EQ(reachedAny, !want.reached.empty());
            expected = want.vertices;
        }
    }
}

// Putting the vertices back to where they were at an earlier pass keeps the
// blocks valid: the boxes hold every position a vertex has had.
TEST(VertexBlocks, VerticesPutBackToEarlierPositionsAreStillFound) {
    const std::vector<glm::vec3> original = grid(10, 0.2f);
    std::vector<glm::vec3> vertices = original;
    VertexBlocks blocks;
    blocks.build(vertices);
    const Pass dent{{0.9f, 0.9f, 0.0f}, 0.5f, {0, 0, 2}};
    bool reachedAny = false;
    throughBlocks(blocks, vertices, dent, &reachedAny);
    ASSERT_TRUE(reachedAny);
    vertices = original;
    ASSERT_TRUE(blocks.builtFor(vertices)) << "an assignment of the same length keeps the storage";
    const Outcome want = everyVertex(original, dent);
    const Outcome got = throughBlocks(blocks, vertices, dent, &reachedAny);
    EXPECT_EQ(got.reached, want.reached);
    EXPECT_TRUE(sameBits(got.vertices, want.vertices));
}

// A move by a factor that is not a number still counts as reached (the mesh
// must be written back), and leaves vertices that no later pass reaches.
TEST(VertexBlocks, MovesByANaNFactorCountAsReached) {
    std::vector<glm::vec3> vertices = grid(6, 0.5f);
    VertexBlocks blocks;
    blocks.build(vertices);
    std::size_t moved = 0;
    EXPECT_TRUE(blocks.moveInReach(vertices, {0, 0, 0}, 0.3f, {0, 0, 1}, [&](std::size_t, const glm::vec3&, float) {
        ++moved;
        return kNaN;
    }));
    EXPECT_EQ(moved, 4u) << "the corner vertex and its three neighbours";
    EXPECT_TRUE(std::isnan(vertices[0].z));
    std::size_t again = 0;
    blocks.moveInReach(vertices, {0, 0, 0}, 100.0f, {0, 0, 1}, [&](std::size_t, const glm::vec3& v, float) {
        again += std::isnan(v.z) ? 1 : 0;
        return 0.0f;
    });
    EXPECT_EQ(again, 0u);
}

TEST(VertexBlocks, KnowsWhichArrayItWasBuiltFor) {
    std::vector<glm::vec3> a = grid(4, 1.0f), b = a;
    VertexBlocks blocks;
    EXPECT_FALSE(blocks.builtFor(a));
    blocks.build(a);
    EXPECT_TRUE(blocks.builtFor(a));
    EXPECT_FALSE(blocks.builtFor(b)) << "another array of the same length";
    a.push_back({0, 0, 0});
    EXPECT_FALSE(blocks.builtFor(a));
}

// Blocks group near vertices, whatever order the mesh lists them in: a small
// reach on a big shuffled grid visits few blocks.
TEST(VertexBlocks, BlocksHoldNeighboursOfAShuffledMesh) {
    std::vector<glm::vec3> vertices = shuffled(grid(20, 0.1f));
    VertexBlocks blocks;
    blocks.build(vertices);
    ASSERT_EQ(blocks.blockCount(), (vertices.size() + VertexBlocks::kBlockSize - 1) / VertexBlocks::kBlockSize);
    std::vector<bool> seen(vertices.size(), false);
    for (std::size_t b = 0; b < blocks.blockCount(); ++b)
        for (std::uint32_t i : blocks.indices(b)) {
            ASSERT_LT(i, vertices.size());
            EXPECT_FALSE(seen[i]) << "vertex " << i << " in two blocks";
            seen[i] = true;
        }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<long>(vertices.size()));
    // The block count over all vertices near one point: a shuffled list cut in
    // runs would put nearly every block within reach.
    std::size_t near = 0;
    for (std::size_t b = 0; b < blocks.blockCount(); ++b) {
        bool any = false;
        for (std::uint32_t i : blocks.indices(b)) any |= glm::length(vertices[i] - glm::vec3(1.0f)) < 0.25f;
        near += any ? 1 : 0;
    }
    EXPECT_LT(near, blocks.blockCount() / 10);
}

}  // namespace
