/*
 * Builds, cleans and reads triangle meshes. A JSON mesh field takes one of three routes: a named
 * generator from a registry, a model file, or inline vertex data, and the resulting mesh is held
 * by shared pointer. Generated meshes are shared between fields with the same JSON text for as
 * long as somebody still holds them. Sharing ends in MeshFilter::mesh(), which swaps the slot's
 * mesh for a private copy before game code may change it.
 */
#include "engine/mesh/mesh.h"

#include <unordered_map>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/mesh/gltf_loader.h"
#include "engine/mesh/mesh_filter.h"

namespace engine {

void Mesh::recalculateBounds() {
    if (vertices.empty()) {
        bounds_ = Bounds{};
        return;
    }
    // Starting from the first vertex rather than from zero keeps the origin out of the box of a
    // mesh that lies away from it.
    glm::vec3 lo = vertices.front(), hi = vertices.front();
    for (const auto& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_ = Bounds::fromMinMax(lo, hi);
}

void Mesh::recalculateNormals() {
    // Clears old normals as well as resizing, because the loop below adds to what is there.
    normals.assign(vertices.size(), glm::vec3(0.0f));
    // Writing the test as t + 2 < size skips one or two leftover indices and cannot wrap around on
    // an empty list.
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const auto a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Unnormalised: larger faces weigh more, which looks right on uneven meshes.
        const glm::vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        const float len = glm::length(n);
        // A vertex used by no triangle, or only by triangles without area, has a sum near zero;
        // dividing by that length would give NaN or noise, so it points up instead.
        n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
    }
}

std::size_t Mesh::dropInvalidTriangles() {
    std::vector<std::uint32_t> kept;
    kept.reserve(triangles.size());
    std::size_t dropped = 0;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        if (triangles[t] < vertices.size() && triangles[t + 1] < vertices.size() && triangles[t + 2] < vertices.size()) {
            kept.insert(kept.end(), {triangles[t], triangles[t + 1], triangles[t + 2]});
        } else {
            ++dropped;
        }
    }
    // One or two leftover indices count as one dropped triangle: 8 valid indices keep two
    // triangles and return 1.
    dropped += (triangles.size() % 3) ? 1 : 0;
    triangles = std::move(kept);
    return dropped;
}

SubMesh Mesh::submesh(std::size_t index) const {
    // Whole triangles only: 8 indices give a total of 6.
    const auto total = static_cast<std::uint32_t>(triangles.size() - triangles.size() % 3);
    if (submeshes.empty()) return index == 0 ? SubMesh{0, total} : SubMesh{};
    if (index >= submeshes.size()) return {};
    SubMesh s = submeshes[index];
    s.firstIndex = std::min(s.firstIndex, total);
    // firstIndex is limited first, so the unsigned subtraction cannot wrap. With a total of 12, a
    // slot starting at 9 with 7 indices is cut to 6 and then to the 3 that remain.
    s.indexCount = std::min(s.indexCount - s.indexCount % 3, total - s.firstIndex);
    return s;
}

namespace {
// The table is built on the first call, so a static initialiser in another source file can
// register a generator without depending on initialisation order.
std::map<std::string, MeshGenerator>& generators() {
    static std::map<std::string, MeshGenerator> g = [] {
        std::map<std::string, MeshGenerator> m;
        m["box"] = [](const Json& p, ReadContext& ctx) {
            glm::vec3 size(1.0f);
            readMember(p, "size", size, ctx);
            // Uses the default single division, so a box described in JSON has 24 vertices and 12
            // triangles.
            return makeBoxMesh(size);
        };
        m["plane"] = [](const Json& p, ReadContext& ctx) {
            glm::vec2 size(10.0f);
            int subdivisions = 1;
            readMember(p, "size", size, ctx);
            readMember(p, "subdivisions", subdivisions, ctx);
            return makePlaneMesh(size, subdivisions);
        };
        return m;
    }();
    return g;
}
}  // namespace

// A name that is already taken, built-in ones included, gets the new generator; meshes made
// earlier stay as they are.
void registerMeshGenerator(const std::string& name, MeshGenerator generator) { generators()[name] = std::move(generator); }

MeshPtr generateMesh(const std::string& name, const Json& params, ReadContext& ctx) {
    auto it = generators().find(name);
    if (it == generators().end()) {
        ctx.error("unknown mesh generator \"" + name + "\"");
        return nullptr;
    }
    MeshPtr m = it->second(params, ctx);
    // Only a mesh without a name is named after its generator, so a name set by the generator
    // itself is kept.
    if (m && m->name.empty()) m->name = name;
    return m;
}

MeshPtr makeBoxMesh(const glm::vec3& size, int divisions) {
    auto m = std::make_shared<Mesh>();
    m->name = "box";
    const glm::vec3 h = size * 0.5f;
    // At the upper limit of 256 the box has 6 x 257 x 257 = 396294 vertices.
    const int n = std::max(1, std::min(divisions, 256));
    // Each face is its own grid of n x n quads, so it keeps its own flat normal.
    const glm::vec3 axes[6][3] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    const auto row = static_cast<std::uint32_t>(n + 1);
    for (const auto& face : axes) {
        // In each row cross(u, w) points against the normal, which is why a single index pattern
        // below can wind all six faces outwards. A changed row must keep this.
        const glm::vec3 normal = face[0], u = face[1], w = face[2];
        const auto base = static_cast<std::uint32_t>(m->vertices.size());
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const glm::vec2 uv(static_cast<float>(i) / static_cast<float>(n), static_cast<float>(j) / static_cast<float>(n));
                // The bracket gives a point on the cube from -1 to 1, which the half size then
                // stretches. For size (2, 4, 6) the first vertex of the +X face is (1, -1, -1) *
                // (1, 2, 3) = (1, -2, -3).
                m->vertices.push_back((normal + u * (uv.x * 2 - 1) + w * (uv.y * 2 - 1)) * h);
                m->normals.push_back(normal);
                m->uv.push_back(uv);
            }
        // Clockwise seen from outside in our left-handed frame.
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(n); ++j)
            for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(n); ++i) {
                // Rows of a face share their vertices, so the next row starts n + 1 further on.
                // With one division the first face has corners 0, 1, 2, 3 and triangles 0 3 1 and
                // 0 2 3.
                const std::uint32_t a = base + j * row + i, b = a + 1, c = a + row, d = c + 1;
                m->triangles.insert(m->triangles.end(), {a, d, b, a, c, d});
            }
    }
    m->recalculateBounds();
    return m;
}

// Lies flat in XZ, centred on the origin and facing +Y; size.y is the extent along Z.
MeshPtr makePlaneMesh(const glm::vec2& size, int subdivisions) {
    auto m = std::make_shared<Mesh>();
    m->name = "plane";
    const int n = std::max(1, std::min(subdivisions, 1024));
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            const float fx = static_cast<float>(x) / static_cast<float>(n), fz = static_cast<float>(z) / static_cast<float>(n);
            m->vertices.push_back({(fx - 0.5f) * size.x, 0.0f, (fz - 0.5f) * size.y});
            m->normals.push_back({0, 1, 0});
            m->uv.push_back({fx, fz});
        }
    const auto row = static_cast<std::uint32_t>(n + 1);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const auto i = static_cast<std::uint32_t>(z) * row + static_cast<std::uint32_t>(x);
            // With one subdivision this gives 0 2 1 and 1 2 3. The order agrees with the cross
            // product in recalculateNormals, which comes out as +Y here too.
            m->triangles.insert(m->triangles.end(), {i, i + row, i + 1, i + 1, i + row, i + row + 1});
        }
    m->recalculateBounds();
    return m;
}

// The keys are tried in the order generator, model, vertices, and the first one present decides.
// JSON null clears the field, while input that yields no mesh reports a problem and leaves the
// previous mesh in place.
void FieldTraits<MeshPtr>::read(MeshPtr& v, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_object()) {
        ctx.error(std::string("expected a mesh ({\"generator\": name} or vertex data), got ") + jsonTypeName(j));
        return;
    }
    if (auto it = j.find("generator"); it != j.end()) {
        if (!it->is_string()) {
            ReadContext::Scope s(ctx, "generator");
            ctx.error("expected a generator name");
            return;
        }
        // One mesh for every field that describes it the same way: a mesh is
        // shared until someone asks for a copy to change (MeshFilter::mesh()), so
        // a row of posts or cones is one mesh that can be drawn in one call.
        static std::unordered_map<std::string, std::weak_ptr<Mesh>> generated;
        // The key is the text of the whole object, so a parameter left out and the same value
        // written explicitly make two separate meshes.
        const std::string key = j.dump();
        if (auto found = generated.find(key); found != generated.end())
            if (MeshPtr m = found->second.lock()) {
                v = std::move(m);
                return;
            }
        if (MeshPtr m = generateMesh(it->get<std::string>(), j, ctx)) {
            // Weak pointers do not keep a mesh alive but their entries stay behind, so a large
            // table is swept. Entries still in use survive, and the table may therefore stay above
            // 4096.
            if (generated.size() > 4096) std::erase_if(generated, [](const auto& e) { return e.second.expired(); });
            generated[key] = m;
            v = std::move(m);
        }
        return;
    }
    if (auto it = j.find("model"); it != j.end()) {
        // Left empty when there is no "mesh" key, which asks the loader for the file's first mesh.
        std::string meshName;
        if (auto m = j.find("mesh"); m != j.end()) {
            if (!m->is_string()) {
                ReadContext::Scope s(ctx, "mesh");
                ctx.error("expected a mesh name");
                return;
            }
            meshName = m->get<std::string>();
        }
        if (!it->is_string()) {
            ReadContext::Scope s(ctx, "model");
            ctx.error("expected a model file name");
            return;
        }
        std::string error;
        if (MeshPtr m = modelMesh(it->get<std::string>(), meshName, error)) v = std::move(m);
        else ctx.error(error);
        return;
    }
    // Without any of the three there is nothing to draw, and an empty mesh
    // would hide the typo (a misspelt "generator") that usually causes it.
    if (!j.contains("vertices")) {
        ctx.error("a mesh names a \"generator\", a \"model\" or its \"vertices\"; this one names none");
        return;
    }
    auto m = std::make_shared<Mesh>();
    // Problems may already have been reported for other fields; comparing with this count rejects
    // the mesh only for its own.
    const int before = ctx.problems();
    readMember(j, "name", m->name, ctx);
    readMember(j, "vertices", m->vertices, ctx);
    readMember(j, "triangles", m->triangles, ctx);
    readMember(j, "uv", m->uv, ctx);
    readMember(j, "normals", m->normals, ctx);
    if (ctx.problems() != before) return;
    // Dropped triangles are reported, but unlike the read problems above they do not reject the
    // mesh; the remaining ones are used.
    if (const std::size_t dropped = m->dropInvalidTriangles()) ctx.error(str(dropped, " malformed triangles dropped"));
    // Covers both missing normals and a wrong count: 4 vertices with 3 normals get all 4
    // recomputed.
    if (m->normals.size() != m->vertices.size()) m->recalculateNormals();
    // Texture coordinates cannot be derived from the shape, so a list of the wrong length is
    // discarded whole.
    if (!m->uv.empty() && m->uv.size() != m->vertices.size()) m->uv.clear();
    m->recalculateBounds();
    v = std::move(m);
}

Json FieldTraits<MeshPtr>::write(const MeshPtr& v) {
    if (!v) return nullptr;
    // Writes counts in place of the data, so read() cannot restore a mesh from this.
    return Json{{"name", v->name}, {"vertices", v->vertices.size()}, {"triangles", v->triangles.size() / 3}};
}

MeshSlot& MeshSlot::operator=(const MeshSlot& other) {
    // Without this test, assigning a slot to itself would replace its private copy and invalidate
    // pointers handed out by MeshFilter::mesh().
    if (this == &other) return *this;
    // Another object's private copy stays private: the receiver gets its own.
    mesh = other.mesh && other.ownsCopy ? std::make_shared<Mesh>(*other.mesh) : other.mesh;
    // Cleared in both cases, so the receiver's next MeshFilter::mesh() call makes a copy before
    // anything is changed.
    ownsCopy = false;
    return *this;
}

// The first call copies the mesh and later calls return that same copy. Other holders of the
// shared mesh do not see the changes, and the copy has its own id().
Mesh* MeshFilter::mesh() {
    if (!slot_.mesh) return nullptr;
    if (!slot_.ownsCopy) {
        slot_.mesh = std::make_shared<Mesh>(*slot_.mesh);
        slot_.ownsCopy = true;
    }
    return slot_.mesh.get();
}

}  // namespace engine
