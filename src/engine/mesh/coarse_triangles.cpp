#include "engine/mesh/coarse_triangles.h"

#include <cmath>
#include <limits>
#include <unordered_map>

namespace engine {

namespace {

// Which of the six axis directions a normal is nearest: the two sides of a
// thin panel, or two faces meeting at a crease, never share a vertex.
std::uint64_t facing(const glm::vec3& n) {
    const glm::vec3 a = glm::abs(n);
    if (!(a.x + a.y + a.z > 0.0f)) return 6;
    if (a.x >= a.y && a.x >= a.z) return n.x >= 0.0f ? 0 : 1;
    if (a.y >= a.z) return n.y >= 0.0f ? 2 : 3;
    return n.z >= 0.0f ? 4 : 5;
}

std::uint64_t cellKey(const glm::vec3& p, float cell, std::uint64_t side) {
    auto axis = [&](float v) {
        const double c = std::floor(static_cast<double>(v) / cell);
        // 20 bits a side, wrapped: cells that far apart on one mesh never meet in practice.
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(c)) & 0xFFFFFull;
    };
    return (axis(p.x) << 43) | (axis(p.y) << 23) | (axis(p.z) << 3) | side;
}

}  // namespace

CoarseTriangles coarseTriangles(const Mesh& mesh, float cellSize) {
    CoarseTriangles out;
    const std::size_t vertexCount = mesh.vertices.size();
    const bool merge = std::isfinite(cellSize) && cellSize > 0.0f;
    const bool normals = mesh.normals.size() == vertexCount;

    // Each vertex stands for the one nearest the middle of its cell's members.
    std::vector<std::uint32_t> standIn(vertexCount);
    if (merge) {
        struct Cell {
            glm::dvec3 sum{0.0};
            std::uint32_t count = 0;
            std::uint32_t best = 0;
            float bestDistance = std::numeric_limits<float>::max();
        };
        std::unordered_map<std::uint64_t, Cell> cells;
        cells.reserve(vertexCount / 2 + 1);
        std::vector<std::uint64_t> keys(vertexCount);
        for (std::size_t i = 0; i < vertexCount; ++i) {
            const glm::vec3& p = mesh.vertices[i];
            keys[i] = cellKey(p, cellSize, normals ? facing(mesh.normals[i]) : 6);
            Cell& c = cells[keys[i]];
            c.sum += glm::dvec3(p);
            ++c.count;
        }
        for (std::size_t i = 0; i < vertexCount; ++i) {
            Cell& c = cells[keys[i]];
            const glm::vec3 middle(c.sum / static_cast<double>(c.count));
            const glm::vec3 d = mesh.vertices[i] - middle;
            const float distance = glm::dot(d, d);
            if (distance < c.bestDistance) {
                c.bestDistance = distance;
                c.best = static_cast<std::uint32_t>(i);
            }
        }
        for (std::size_t i = 0; i < vertexCount; ++i) standIn[i] = cells[keys[i]].best;
    } else {
        for (std::size_t i = 0; i < vertexCount; ++i) standIn[i] = static_cast<std::uint32_t>(i);
    }

    const std::size_t slots = mesh.submeshCount();
    out.submeshes.resize(slots);
    out.triangles.reserve(mesh.triangles.size() / 2);
    for (std::size_t s = 0; s < slots; ++s) {
        const SubMesh range = mesh.submesh(s);
        out.submeshes[s].firstIndex = static_cast<std::uint32_t>(out.triangles.size());
        const std::uint32_t end = range.firstIndex + range.indexCount;  // within the list, whole triangles
        for (std::uint32_t t = range.firstIndex; t + 3 <= end; t += 3) {
            const std::uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
            if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
            const std::uint32_t ra = standIn[a], rb = standIn[b], rc = standIn[c];
            if (ra == rb || rb == rc || ra == rc) continue;  // collapsed to a line or a point
            out.triangles.insert(out.triangles.end(), {ra, rb, rc});
        }
        out.submeshes[s].indexCount = static_cast<std::uint32_t>(out.triangles.size()) - out.submeshes[s].firstIndex;
    }
    return out;
}

}  // namespace engine
