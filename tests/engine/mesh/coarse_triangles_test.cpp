// The coarse list drawn for a mesh far away: far fewer triangles over the
// mesh's own vertices, the same surface to within a cell, each material slot
// kept apart, and the two faces of a thin panel never folded into one.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/mesh/coarse_triangles.h"

using namespace engine;

namespace {

// Area of the list's triangles whose normal points most along `axis`.
float areaFacing(const Mesh& m, const std::vector<std::uint32_t>& tris, const glm::vec3& axis) {
    float area = 0.0f;
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
        const glm::vec3 a = m.vertices[tris[t]], b = m.vertices[tris[t + 1]], c = m.vertices[tris[t + 2]];
        const glm::vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        if (len > 0.0f && glm::dot(n / len, axis) > 0.7f) area += 0.5f * len;
    }
    return area;
}

void expectSoundTriangles(const Mesh& m, const CoarseTriangles& c) {
    ASSERT_EQ(c.triangles.size() % 3, 0u);
    for (std::size_t t = 0; t + 2 < c.triangles.size(); t += 3) {
        const std::uint32_t a = c.triangles[t], b = c.triangles[t + 1], d = c.triangles[t + 2];
        ASSERT_LT(a, m.vertices.size());
        ASSERT_LT(b, m.vertices.size());
        ASSERT_LT(d, m.vertices.size());
        EXPECT_TRUE(a != b && b != d && a != d) << "a collapsed triangle at " << t;
        // Each corner's normal still faces the way the triangle does: no corner from a face turned away.
        const glm::vec3 n = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[d] - m.vertices[a]);
        for (std::uint32_t v : {a, b, d}) EXPECT_GT(glm::dot(n, m.normals[v]), 0.0f) << "triangle " << t << " corner " << v;
    }
}

}  // namespace

TEST(CoarseTriangles, ADenseBoxKeepsItsSixFacesWithAFractionOfTheTriangles) {
    struct Case {
        glm::vec3 size;
        float cell;
    };
    // A cube, and a panel thinner than a cell whose top and bottom must both stay.
    for (const Case& k : {Case{{2.0f, 2.0f, 2.0f}, 0.5f}, Case{{2.0f, 0.01f, 2.0f}, 0.5f}}) {
        const MeshPtr box = makeBoxMesh(k.size, 16);
        const CoarseTriangles c = coarseTriangles(*box, k.cell);
        expectSoundTriangles(*box, c);
        EXPECT_LT(c.triangles.size(), box->triangles.size() / 4) << "the coarse box should be far cheaper";
        const glm::vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (const glm::vec3& axis : axes) {
            const float full = areaFacing(*box, box->triangles, axis);
            const float coarse = areaFacing(*box, c.triangles, axis);
            // Thin side faces may go altogether; broad faces keep most of their area.
            if (full > 0.5f) {
                EXPECT_NEAR(coarse, full, 0.35f * full) << "face " << axis.x << "," << axis.y << "," << axis.z;
            }
        }
    }
}

TEST(CoarseTriangles, NoCellKeepsEveryTriangleAndBadIndicesGo) {
    MeshPtr box = makeBoxMesh(glm::vec3(1.0f), 2);
    const std::size_t valid = box->triangles.size();
    box->triangles.insert(box->triangles.end(), {0u, 1u, 100000u});
    for (float cell : {0.0f, -1.0f, std::nanf("")}) {
        const CoarseTriangles c = coarseTriangles(*box, cell);
        ASSERT_EQ(c.triangles.size(), valid) << "cell " << cell;
        EXPECT_TRUE(std::equal(c.triangles.begin(), c.triangles.end(), box->triangles.begin()));
        ASSERT_EQ(c.submeshes.size(), 1u);
        EXPECT_EQ(c.submeshes[0].firstIndex, 0u);
        EXPECT_EQ(c.submeshes[0].indexCount, valid);
    }
}

TEST(CoarseTriangles, EachMaterialSlotGetsItsOwnRangeInOrder) {
    MeshPtr box = makeBoxMesh(glm::vec3(2.0f), 16);
    const auto half = static_cast<std::uint32_t>(box->triangles.size() / 2);
    box->submeshes = {{0, half}, {half, static_cast<std::uint32_t>(box->triangles.size()) - half}};
    const CoarseTriangles c = coarseTriangles(*box, 0.5f);
    expectSoundTriangles(*box, c);
    ASSERT_EQ(c.submeshes.size(), 2u);
    EXPECT_EQ(c.submeshes[0].firstIndex, 0u);
    EXPECT_EQ(c.submeshes[1].firstIndex, c.submeshes[0].indexCount);
    EXPECT_EQ(c.submeshes[0].indexCount + c.submeshes[1].indexCount, c.triangles.size());
    EXPECT_GT(c.submeshes[0].indexCount, 0u);
    EXPECT_GT(c.submeshes[1].indexCount, 0u);
    // The first slot's faces (the first three of the box) stay in the first range.
    const CoarseTriangles again = coarseTriangles(*box, 0.5f);
    std::vector<std::uint32_t> first(c.triangles.begin(), c.triangles.begin() + c.submeshes[0].indexCount);
    EXPECT_GT(areaFacing(*box, first, {1, 0, 0}), 3.0f);
    EXPECT_LT(areaFacing(*box, first, {0, 0, -1}), 0.01f);
    EXPECT_EQ(again.triangles, c.triangles);  // made the same way twice, the same list
}
