#include "vehicle/models/car_parts.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "vehicle/models/car_body_surface.h"

namespace vehicle {

namespace {

constexpr int kSections = 72;   // grid lines along the body between its ends
constexpr int kCapRings = 5;    // grid lines across each end face
constexpr int kRingPoints = 32; // grid lines round the sections

struct PartLook {
    float lift;       // outer face above the skin (negative: set into it), metres
    float thickness;  // distance of the inner face below the outer one; 0 for one sheet
    float gap;        // how far the edges stand back from the part's outline
};

PartLook lookOf(CarPartKind kind) {
    switch (kind) {
        case CarPartKind::Panel: return {0.0f, 0.012f, 0.004f};
        case CarPartKind::Glass: return {-0.008f, 0.0f, 0.012f};
        case CarPartKind::Lamp: return {-0.001f, 0.02f, 0.004f};
    }
    return {0.0f, 0.0f, 0.0f};
}

// Sorted grid positions: the evenly spread ones, minus those too close to a
// part edge, plus the part edges themselves.
std::vector<float> gridLines(std::vector<float> even, std::vector<float> edges, float tolerance) {
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end(), [](float a, float b) { return std::fabs(a - b) < 1e-4f; }), edges.end());
    std::vector<float> out = edges;
    for (float v : even) {
        const bool near = std::any_of(edges.begin(), edges.end(), [&](float e) { return std::fabs(e - v) < tolerance; });
        if (!near) out.push_back(v);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The body surface sampled on a grid whose lines run along every part edge,
// with the part each grid cell belongs to.
class SkinGrid {
public:
    explicit SkinGrid(const CarPartsStyle& style)
        : surface_(style.shape), parts_(carPartLayout(style.shape, style.fourDoors)) {
        std::vector<float> evenZ, edgeZ, evenU, edgeU;
        const float zMin = surface_.zMin(), back = surface_.back(), front = surface_.front(), zMax = surface_.zMax();
        for (int i = 0; i < kCapRings; ++i) evenZ.push_back(zMin + (back - zMin) * static_cast<float>(i) / kCapRings);
        for (int i = 0; i <= kSections; ++i) evenZ.push_back(back + (front - back) * static_cast<float>(i) / kSections);
        for (int i = 1; i <= kCapRings; ++i) evenZ.push_back(front + (zMax - front) * static_cast<float>(i) / kCapRings);
        for (int k = 0; k < kRingPoints; ++k) evenU.push_back(static_cast<float>(k) / kRingPoints);
        for (const CarPartRegion& r : parts_) {
            edgeZ.push_back(std::clamp(r.z0, zMin, zMax));
            edgeZ.push_back(std::clamp(r.z1, zMin, zMax));
            for (float u : {r.u0, r.u1}) edgeU.push_back(u - std::floor(u));
        }
        zs_ = gridLines(evenZ, edgeZ, 0.012f);
        us_ = gridLines(evenU, edgeU, 0.006f);
        // Remove a last u line that coincides with u = 1 (the first line again).
        while (us_.size() > 1 && us_.back() > 1.0f - 1e-4f) us_.pop_back();
        nz_ = static_cast<int>(zs_.size());
        m_ = static_cast<int>(us_.size());
        points_.resize(static_cast<std::size_t>(nz_ * m_));
        normals_.resize(points_.size());
        for (int i = 0; i < nz_; ++i)
            for (int k = 0; k < m_; ++k) {
                points_[index(i, k)] = surface_.point(zs_[i], us_[k]);
                normals_[index(i, k)] = surface_.normal(zs_[i], us_[k]);
            }
        cells_.assign(static_cast<std::size_t>((nz_ - 1) * m_), -1);
        for (int i = 0; i + 1 < nz_; ++i)
            for (int k = 0; k < m_; ++k) {
                const float zc = (zs_[i] + zs_[i + 1]) * 0.5f;
                const float u1 = k + 1 < m_ ? us_[k + 1] : us_[0] + 1.0f;
                float uc = (us_[k] + u1) * 0.5f;
                uc -= std::floor(uc);
                for (std::size_t r = 0; r < parts_.size(); ++r)
                    if (parts_[r].contains(zc, uc)) {
                        cells_[static_cast<std::size_t>(i * m_ + k)] = static_cast<int>(r);
                        break;
                    }
            }
    }

    int rows() const { return nz_; }     // grid lines along the car
    int columns() const { return m_; }   // grid lines round a section (cyclic)
    std::size_t index(int i, int k) const { return static_cast<std::size_t>(i * m_ + wrap(k)); }
    int wrap(int k) const { return ((k % m_) + m_) % m_; }
    const glm::vec3& point(int i, int k) const { return points_[index(i, k)]; }
    const glm::vec3& normal(int i, int k) const { return normals_[index(i, k)]; }
    float u(int k) const { return us_[static_cast<std::size_t>(wrap(k))]; }
    float z(int i) const { return zs_[static_cast<std::size_t>(i)]; }
    // The part of cell (i, k) between lines i, i + 1 and k, k + 1; -1 for bare shell
    // (also outside the grid).
    int cell(int i, int k) const {
        if (i < 0 || i + 1 >= nz_) return -2;
        return cells_[static_cast<std::size_t>(i * m_ + wrap(k))];
    }
    glm::vec3 cellCentre(int i, int k) const {
        return (point(i, k) + point(i, k + 1) + point(i + 1, k) + point(i + 1, k + 1)) * 0.25f;
    }
    const std::vector<CarPartRegion>& parts() const { return parts_; }
    int find(const std::string& name) const {
        for (std::size_t r = 0; r < parts_.size(); ++r)
            if (parts_[r].name == name) return static_cast<int>(r);
        return -1;
    }

private:
    CarBodySurface surface_;
    std::vector<CarPartRegion> parts_;
    std::vector<float> zs_, us_;
    int nz_ = 0, m_ = 0;
    std::vector<glm::vec3> points_, normals_;
    std::vector<int> cells_;
};

// Collects vertices by key and triangles per material slot.
class MeshBuilder {
public:
    explicit MeshBuilder(int slots) : triangles_(static_cast<std::size_t>(slots)) {}

    template <class MakePosition>
    std::uint32_t vertex(long long key, glm::vec2 uv, MakePosition&& position) {
        if (auto it = keys_.find(key); it != keys_.end()) return it->second;
        const auto i = static_cast<std::uint32_t>(vertices_.size());
        vertices_.push_back(position());
        uv_.push_back(uv);
        keys_.emplace(key, i);
        return i;
    }
    const glm::vec3& position(std::uint32_t i) const { return vertices_[i]; }

    // Quad a-b-d-c in the winding the grid uses (a = (i, k), b = (i, k + 1),
    // c = (i + 1, k), d = (i + 1, k + 1)), flipped when `flip`.
    void quad(int slot, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, bool flip) {
        auto& t = triangles_[static_cast<std::size_t>(slot)];
        if (!flip) t.insert(t.end(), {a, b, c, b, d, c});
        else t.insert(t.end(), {a, c, b, b, c, d});
    }
    // Quad whose front faces `towards`.
    void facingQuad(int slot, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, const glm::vec3& towards) {
        const glm::vec3 n = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]) +
                            glm::cross(vertices_[d] - vertices_[b], vertices_[c] - vertices_[b]);
        quad(slot, a, b, c, d, glm::dot(n, towards) < 0);
    }

    engine::MeshPtr finish(const std::string& name, const glm::vec3& origin) {
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->name = name;
        mesh->vertices.reserve(vertices_.size());
        for (const glm::vec3& v : vertices_) mesh->vertices.push_back(v - origin);
        mesh->uv = uv_;
        for (const auto& list : triangles_) {
            if (triangles_.size() > 1)
                mesh->submeshes.push_back({static_cast<std::uint32_t>(mesh->triangles.size()), static_cast<std::uint32_t>(list.size())});
            mesh->triangles.insert(mesh->triangles.end(), list.begin(), list.end());
        }
        mesh->recalculateNormals();
        mesh->recalculateBounds();
        return mesh;
    }

private:
    std::vector<glm::vec3> vertices_;
    std::vector<glm::vec2> uv_;
    std::map<long long, std::uint32_t> keys_;
    std::vector<std::vector<std::uint32_t>> triangles_;
};

// Vertex keys: grid index, and which copy of the grid point (layer).
long long key(const SkinGrid& g, int i, int k, long long layer) {
    return layer * static_cast<long long>(g.rows() * g.columns()) + static_cast<long long>(g.index(i, k));
}

glm::vec2 gridUv(const SkinGrid& g, int i, int k) {
    return {g.u(k), (g.z(i) - g.z(0)) / std::max(1e-6f, g.z(g.rows() - 1) - g.z(0))};
}

// The two grid points of the edge that cell (i, k) shares with its neighbour on `side`
// (0: towards k + 1, 1: towards i + 1, 2: towards k - 1, 3: towards i - 1), and that neighbour.
struct CellEdge {
    int i0, k0, i1, k1;  // the edge's grid points
    int ni, nk;          // the neighbouring cell
};
CellEdge cellEdge(int i, int k, int side) {
    switch (side) {
        case 0: return {i, k + 1, i + 1, k + 1, i, k + 1};
        case 1: return {i + 1, k, i + 1, k + 1, i + 1, k};
        case 2: return {i, k, i + 1, k, i, k - 1};
        default: return {i, k, i, k + 1, i - 1, k};
    }
}

}  // namespace

engine::MeshPtr makeCarShell(const CarPartsStyle& style) {
    const SkinGrid g(style);
    MeshBuilder mb(2);
    const auto& parts = g.parts();
    auto depth = [&](int part) { return part >= 0 ? parts[static_cast<std::size_t>(part)].recess : 0.0f; };
    // Layer 0 is the bare skin; layer 1 + r the floor under part r; walls get
    // their own copies (layers offset by kWall) so their normals stay apart.
    const long long kWall = static_cast<long long>(parts.size()) + 1;
    auto skinVertex = [&](int i, int k, int part, long long layerOffset) {
        const long long layer = (part >= 0 ? 1 + part : 0) + layerOffset;
        return mb.vertex(key(g, i, k, layer), gridUv(g, i, k), [&] { return g.point(i, k) - g.normal(i, k) * depth(part); });
    };
    for (int i = 0; i + 1 < g.rows(); ++i)
        for (int k = 0; k < g.columns(); ++k) {
            const int part = g.cell(i, k);
            const std::uint32_t a = skinVertex(i, k, part, 0), b = skinVertex(i, k + 1, part, 0);
            const std::uint32_t c = skinVertex(i + 1, k, part, 0), d = skinVertex(i + 1, k + 1, part, 0);
            mb.quad(part >= 0 ? 1 : 0, a, b, c, d, false);
            // Walls where the floor depth changes, each edge once (from the side towards k + 1 and i + 1).
            for (int side = 0; side < 2; ++side) {
                const CellEdge e = cellEdge(i, k, side);
                const int other = g.cell(e.ni, e.nk);
                if (other == -2 || other == part) continue;
                const float d0 = depth(part), d1 = depth(other);
                if (std::fabs(d0 - d1) < 1e-6f) continue;
                const std::uint32_t w0 = skinVertex(e.i0, e.k0, part, 2 * kWall), w1 = skinVertex(e.i1, e.k1, part, 2 * kWall);
                const std::uint32_t w2 = skinVertex(e.i0, e.k0, other, 2 * kWall), w3 = skinVertex(e.i1, e.k1, other, 2 * kWall);
                // The wall faces the deeper side, where it can be seen from.
                const glm::vec3 mid = (g.point(e.i0, e.k0) + g.point(e.i1, e.k1)) * 0.5f;
                const glm::vec3 deeper = (d1 > d0 ? g.cellCentre(e.ni, e.nk) : g.cellCentre(i, k)) - mid;
                mb.facingQuad(1, w0, w1, w2, w3, deeper);
            }
        }
    return mb.finish("car_shell", glm::vec3(0.0f));
}

engine::MeshPtr makeCarPart(const CarPartsStyle& style, const std::string& name, const glm::vec3& origin) {
    const SkinGrid g(style);
    const int part = g.find(name);
    if (part < 0) return nullptr;
    const CarPartRegion& region = g.parts()[static_cast<std::size_t>(part)];
    const PartLook look = lookOf(region.kind);
    const bool sheet = look.thickness <= 0.0f;
    MeshBuilder mb(region.kind == CarPartKind::Panel ? 2 : 1);
    const int innerSlot = region.kind == CarPartKind::Panel ? 1 : 0;

    // Outer position of a grid point of the part: edges stand back from the outline by the gap.
    auto outer = [&](int i, int k) {
        glm::vec3 inward(0.0f);
        bool edge = false;
        for (int di = -1; di <= 0; ++di)
            for (int dk = -1; dk <= 0; ++dk) {
                if (g.cell(i + di, k + dk) == part) inward += g.cellCentre(i + di, k + dk) - g.point(i, k);
                else edge = true;
            }
        const glm::vec3 n = g.normal(i, k);
        glm::vec3 p = g.point(i, k) + n * look.lift;
        inward -= n * glm::dot(inward, n);
        const float len = glm::length(inward);
        if (edge && len > 1e-6f) p += inward / len * look.gap;
        return p;
    };
    auto vertex = [&](int i, int k, long long layer) {
        return mb.vertex(key(g, i, k, layer), gridUv(g, i, k), [&] {
            const glm::vec3 p = outer(i, k);
            return layer % 2 == 0 ? p : p - g.normal(i, k) * look.thickness;
        });
    };
    for (int i = 0; i + 1 < g.rows(); ++i)
        for (int k = 0; k < g.columns(); ++k) {
            if (g.cell(i, k) != part) continue;
            mb.quad(0, vertex(i, k, 0), vertex(i, k + 1, 0), vertex(i + 1, k, 0), vertex(i + 1, k + 1, 0), false);
            if (sheet) continue;
            mb.quad(innerSlot, vertex(i, k, 1), vertex(i, k + 1, 1), vertex(i + 1, k, 1), vertex(i + 1, k + 1, 1), true);
            for (int side = 0; side < 4; ++side) {
                const CellEdge e = cellEdge(i, k, side);
                if (g.cell(e.ni, e.nk) == part) continue;
                // Rim copies (layers 2 and 3) keep the rim's normals apart from the faces'.
                const std::uint32_t r0 = vertex(e.i0, e.k0, 2), r1 = vertex(e.i1, e.k1, 2);
                const std::uint32_t r2 = vertex(e.i0, e.k0, 3), r3 = vertex(e.i1, e.k1, 3);
                const glm::vec3 out = (mb.position(r0) + mb.position(r1)) * 0.5f - g.cellCentre(i, k);
                mb.facingQuad(0, r0, r1, r2, r3, out);
            }
        }
    return mb.finish(name, origin);
}

}  // namespace vehicle
