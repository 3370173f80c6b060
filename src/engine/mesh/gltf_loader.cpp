/*
 * Reads a triangle mesh from a glTF or GLB file into the engine's Mesh, merging the primitives of
 * one glTF mesh into shared vertex arrays with one sub-mesh per triangle-list primitive. Accessors
 * are bounds-checked into views first, and the readers then work on those views without further
 * checks. On the way in, X is mirrored and the winding swapped, and missing normals are built from
 * the finished triangles. Failures come back as a null mesh with a message in the caller's error
 * string. Loaded meshes are kept in a cache by path and mesh name until it is cleared.
 */
#include "engine/mesh/gltf_loader.h"

#include <cstring>
#include <map>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/resources.h"

// Embedded images are never decoded (see the image loader below), so the reader is
// built without an image decoder: meshes load without the texture code.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

namespace engine {

namespace {

constexpr std::uint64_t kMaxElements = 1u << 24;  // 16M vertices or indices per accessor

// A checked view of one accessor: element i starts at data + i * stride.
struct AccessorView {
    // Borrowed from the model's buffer, so the view must not outlive the tinygltf::Model it was
    // made from.
    const unsigned char* data = nullptr;
    std::size_t stride = 0;
    std::size_t count = 0;
    int componentType = 0;
    int components = 0;
    // When set, unsigned integer components stand for fractions of their type's largest value;
    // readComponent does the scaling.
    bool normalized = false;
};

// Bytes per component, or 0 for a type not listed here; viewAccessor relies on that 0 to refuse
// the accessor.
std::size_t componentSize(int type) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_INT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        default: return 0;
    }
}

// Matrix types fall to the default and give 0, so viewAccessor turns them away as unknown
// elements.
int componentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        default: return 0;
    }
}

// Validates every offset against the buffer, since the reader does not.
bool viewAccessor(const tinygltf::Model& model, int index, AccessorView& out, std::string& error) {
    // The sign is tested before the cast, since a negative index would become a huge unsigned
    // number.
    if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size()) {
        error = str("accessor ", index, " does not exist");
        return false;
    }
    const tinygltf::Accessor& a = model.accessors[static_cast<std::size_t>(index)];
    if (a.sparse.isSparse) {
        error = str("accessor ", index, " is sparse, which is not supported");
        return false;
    }
    if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= model.bufferViews.size()) {
        error = str("accessor ", index, " has no valid buffer view");
        return false;
    }
    const tinygltf::BufferView& bv = model.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (bv.buffer < 0 || static_cast<std::size_t>(bv.buffer) >= model.buffers.size()) {
        error = str("buffer view ", a.bufferView, " has no valid buffer");
        return false;
    }
    const auto& buffer = model.buffers[static_cast<std::size_t>(bv.buffer)].data;
    const std::size_t elemSize = componentSize(a.componentType) * static_cast<std::size_t>(componentCount(a.type));
    if (elemSize == 0) {
        error = str("accessor ", index, " has an unknown element type");
        return false;
    }
    // Tested before the size arithmetic below, so that the products there start from a bounded
    // count.
    if (a.count > kMaxElements) {
        error = str("accessor ", index, " has ", a.count, " elements, more than we accept");
        return false;
    }
    // A byteStride of 0 means the elements are tightly packed.
    const std::uint64_t stride = bv.byteStride ? bv.byteStride : elemSize;
    const std::uint64_t begin = static_cast<std::uint64_t>(bv.byteOffset) + a.byteOffset;
    // The last element needs only its own bytes, not a whole stride: 3 elements of 12 bytes at
    // stride 32 need 32 * 2 + 12 = 76 bytes. A count of 0 is handled apart because count - 1 would
    // wrap around.
    const std::uint64_t needed = a.count == 0 ? 0 : stride * (a.count - 1) + elemSize;
    // The accessor has to fit its buffer view and the view's part has to fit the real buffer; a
    // stride below the element size would make neighbours overlap and is refused too.
    if (stride < elemSize || a.byteOffset + needed > bv.byteLength || begin + needed > buffer.size()) {
        error = str("accessor ", index, " reaches outside its buffer");
        return false;
    }
    out.data = buffer.data() + begin;
    out.stride = static_cast<std::size_t>(stride);
    out.count = a.count;
    out.componentType = a.componentType;
    out.components = componentCount(a.type);
    out.normalized = a.normalized;
    return true;
}

// Gives component c of element i as a float. Neither i nor c is checked here, so callers stay
// below the view's count and components.
float readComponent(const AccessorView& v, std::size_t i, int c) {
    const unsigned char* p = v.data + i * v.stride + static_cast<std::size_t>(c) * componentSize(v.componentType);
    switch (v.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            // Copied byte by byte because the data inside the buffer need not be aligned for a
            // float.
            std::memcpy(&f, p, 4);
            return f;
        }
        // A normalised byte of 51 gives 51 / 255 = 0.2, and 255 gives 1; without the flag the
        // number is taken as it is.
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return v.normalized ? *p / 255.0f : *p;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t u;
            std::memcpy(&u, p, 2);
            return v.normalized ? u / 65535.0f : u;
        }
        default: return 0.0f;
    }
}

// Widens 8, 16 or 32-bit indices to 32 bits. Whether they point at existing vertices is left to
// appendPrimitive, which knows the vertex count.
bool readIndices(const AccessorView& v, std::vector<std::uint32_t>& out, std::string& error) {
    if (v.components != 1) {
        error = "indices are not scalars";
        return false;
    }
    out.resize(v.count);
    for (std::size_t i = 0; i < v.count; ++i) {
        const unsigned char* p = v.data + i * v.stride;
        switch (v.componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[i] = *p; break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t u;
                std::memcpy(&u, p, 2);
                out[i] = u;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&out[i], p, 4); break;
            default: error = "indices must be unsigned integers"; return false;
        }
    }
    return true;
}

// Area-weighted vertex normals for one primitive that came without any.
void smoothNormals(Mesh& mesh, std::uint32_t firstVertex, const SubMesh& sub) {
    // The cross product's length is twice the triangle's area, so adding it unnormalised gives
    // larger triangles more weight. The sums rely on appendPrimitive having filled these normals
    // with zeros.
    for (std::uint32_t t = sub.firstIndex; t + 2 < sub.firstIndex + sub.indexCount; t += 3) {
        const auto a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
        const glm::vec3 n = glm::cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
        mesh.normals[a] += n;
        mesh.normals[b] += n;
        mesh.normals[c] += n;
    }
    // Running to the end of the array is right only while this primitive's vertices are the last
    // ones appended.
    for (std::size_t i = firstVertex; i < mesh.normals.size(); ++i) {
        const float len = glm::length(mesh.normals[i]);
        // Vertices used by no triangle, or only by ones without area, have a sum near zero and get
        // straight up instead of a division by zero.
        mesh.normals[i] = len > 1e-12f ? mesh.normals[i] / len : glm::vec3(0, 1, 0);
    }
}

// Adds one primitive to the end of mesh. Everything that can fail is checked before the first
// push_back, so a false return leaves mesh as it was.
bool appendPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& prim, Mesh& mesh, std::string& error) {
    auto attribute = [&](const char* name) -> int {
        auto it = prim.attributes.find(name);
        return it == prim.attributes.end() ? -1 : it->second;
    };
    AccessorView pos;
    if (attribute("POSITION") < 0) {
        error = "a primitive has no POSITION attribute";
        return false;
    }
    if (!viewAccessor(model, attribute("POSITION"), pos, error)) return false;
    if (pos.components != 3 || pos.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) {
        error = "POSITION must be three floats";
        return false;
    }
    AccessorView nrm, tex;
    const bool hasNormals = attribute("NORMAL") >= 0;
    const bool hasUv = attribute("TEXCOORD_0") >= 0;
    if (hasNormals && (!viewAccessor(model, attribute("NORMAL"), nrm, error) || nrm.components != 3 || nrm.count != pos.count)) {
        // An empty error means the accessor itself was fine and the component or element count was
        // the mismatch; otherwise viewAccessor's own message is kept.
        if (error.empty()) error = "NORMAL does not match POSITION";
        return false;
    }
    if (hasUv && (!viewAccessor(model, attribute("TEXCOORD_0"), tex, error) || tex.components != 2 || tex.count != pos.count)) {
        if (error.empty()) error = "TEXCOORD_0 does not match POSITION";
        return false;
    }
    std::vector<std::uint32_t> indices;
    if (prim.indices >= 0) {
        AccessorView idx;
        if (!viewAccessor(model, prim.indices, idx, error) || !readIndices(idx, indices, error)) return false;
    } else {
        // A primitive without indices uses its vertices in order, so it gets the list 0, 1, 2 and
        // so on.
        indices.resize(pos.count);
        for (std::size_t i = 0; i < pos.count; ++i) indices[i] = static_cast<std::uint32_t>(i);
    }

    // Indices in the file count from the primitive's own first vertex; base shifts them to where
    // its vertices land in the merged arrays.
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    const bool meshHasUv = !mesh.uv.empty() || base == 0;
    for (std::size_t i = 0; i < pos.count; ++i) {
        // Mirror X: glTF's +X is the model's left, ours is its right.
        mesh.vertices.push_back({-readComponent(pos, i, 0), readComponent(pos, i, 1), readComponent(pos, i, 2)});
        mesh.normals.push_back(hasNormals ? glm::vec3(-readComponent(nrm, i, 0), readComponent(nrm, i, 1), readComponent(nrm, i, 2))
                                          : glm::vec3(0.0f));
        // A primitive without texture coordinates gets zeros, which keeps uv the same length as
        // vertices.
        if (meshHasUv) mesh.uv.push_back(hasUv ? glm::vec2(readComponent(tex, i, 0), readComponent(tex, i, 1)) : glm::vec2(0.0f));
    }
    if (!meshHasUv) mesh.uv.clear();
    SubMesh sub{static_cast<std::uint32_t>(mesh.triangles.size()), 0};
    std::size_t bad = 0;
    // One or two leftover indices are ignored: 7 indices make 2 triangles.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // Compared before base is added, since afterwards a bad index could silently reach another
        // primitive's vertices.
        if (a >= pos.count || b >= pos.count || c >= pos.count) {
            ++bad;
            continue;
        }
        // The mirror turns glTF's counter-clockwise fronts into our clockwise ones
        // only after swapping two corners.
        mesh.triangles.insert(mesh.triangles.end(), {base + a, base + c, base + b});
    }
    if (bad) log::warning(str("glTF: ", bad, " triangles with indices outside their primitive were dropped"));
    sub.indexCount = static_cast<std::uint32_t>(mesh.triangles.size()) - sub.firstIndex;
    // Pushed even when every triangle was dropped, so sub-meshes keep the order of the appended
    // primitives.
    mesh.submeshes.push_back(sub);
    // Has to come after the triangles are stored, because the normals are computed from their
    // mirrored positions and swapped corners.
    if (!hasNormals) smoothNormals(mesh, base, sub);
    return true;
}

// Reports success without touching the image, so the reader carries on with files that contain
// images.
bool noImages(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;  // textures come from materials, not from model files
}

}  // namespace

// An empty meshName picks the first mesh in the file. Returns null and sets error on failure.
MeshPtr loadGltfMesh(const std::filesystem::path& file, const std::string& meshName, std::string& error) {
    tinygltf::Model model;
    tinygltf::TinyGLTF reader;
    reader.SetImageLoader(noImages, nullptr);
    std::string err, warn;
    bool ok = false;
    std::error_code ec;
    // The error_code overload reports a file system problem as false rather than throwing.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = file.string() + ": model file not found";
        return nullptr;
    }
    try {
        ok = file.extension() == ".glb" ? reader.LoadBinaryFromFile(&model, &err, &warn, file.string())
                                        : reader.LoadASCIIFromFile(&model, &err, &warn, file.string());
    } catch (const std::exception& e) {
        err = e.what();
        ok = false;
    }
    if (!ok) {
        error = file.string() + ": not a readable glTF file" + (err.empty() ? "" : ": " + err);
        return nullptr;
    }
    if (model.meshes.empty()) {
        error = file.string() + ": the file holds no mesh";
        return nullptr;
    }
    const tinygltf::Mesh* src = &model.meshes.front();
    if (!meshName.empty()) {
        src = nullptr;
        // The loop does not stop at a match, so among meshes of the same name the last one is
        // used.
        for (const auto& m : model.meshes)
            if (m.name == meshName) src = &m;
        if (!src) {
            error = file.string() + ": no mesh named \"" + meshName + "\"";
            return nullptr;
        }
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = src->name.empty() ? file.stem().string() : src->name;
    for (const auto& prim : src->primitives) {
        // A mode of -1 is an unset one, and glTF's default is a triangle list.
        if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) {
            log::warning(file.string() + ": a primitive that is not a triangle list was skipped");
            continue;
        }
        std::string primError;
        // One bad primitive rejects the whole mesh, unlike a skipped mode or a dropped triangle.
        if (!appendPrimitive(model, prim, *mesh, primError)) {
            error = file.string() + ": mesh \"" + mesh->name + "\": " + primError;
            return nullptr;
        }
    }
    // Reached when the primitives were all skipped, had no triangles or lost them to bad indices.
    if (mesh->triangles.empty()) {
        error = file.string() + ": mesh \"" + mesh->name + "\" has no triangles";
        return nullptr;
    }
    mesh->recalculateBounds();
    return mesh;
}

namespace {
// Built on first use, as a function-local static. The key holds the name as requested, so an empty
// name and the first mesh's real name are separate entries.
std::map<std::pair<std::string, std::string>, MeshPtr>& modelCache() {
    static std::map<std::pair<std::string, std::string>, MeshPtr> cache;
    return cache;
}
}  // namespace

// Callers asking for the same file and name share one Mesh object. On a cache hit error is left
// untouched.
MeshPtr modelMesh(const std::string& modelFile, const std::string& meshName, std::string& error) {
    const std::filesystem::path path = resources().root() / "models" / modelFile;
    auto key = std::make_pair(path.string(), meshName);
    auto& cache = modelCache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    MeshPtr mesh = loadGltfMesh(path, meshName, error);
    // Failures are not stored, so the next call tries the file again.
    if (mesh) cache.emplace(std::move(key), mesh);
    return mesh;
}

// Drops only the cache's own references: meshes still held elsewhere live on, and the next
// modelMesh call reads the file anew.
void clearModelCache() { modelCache().clear(); }

}  // namespace engine
