/*
 * Keeps a vertex array with two buffers for a mesh and a GL texture for an image, and hands out
 * their names for drawing. A lookup finds or creates the entry by id, uploads when the entry is
 * new or its version differs, and stamps it with the current frame number. endFrame() compares
 * those stamps with the frame counter, deletes entries unused for too long and then advances the
 * counter, so it belongs after the frame's lookups. The cache owns the GL objects: callers must
 * not delete the names they get, and uploads, releases and destruction need the GL context
 * current.
 */
#include "engine/render/gl/gl_resources.h"

#include <vector>

#include "engine/mesh/coarse_triangles.h"
#include "engine/mesh/mesh.h"
#include "engine/render/texture.h"

namespace engine::gl {

namespace {
// One vertex as it lies in the buffer: eight floats, 32 bytes, with the position at byte 0, the
// normal at 12 and the uv at 24. upload() takes its stride and offsets from here, but the
// attribute numbers 0 to 2 and the component counts there have to be kept in step by hand, as do
// the shaders' layout locations.
struct PackedVertex {
    float position[3];
    float normal[3];
    float uv[2];
};
}  // namespace

ResourceCache::~ResourceCache() {
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.id);
}

// Rebuilds the whole vertex and index data on the CPU, then sends both. It leaves the mesh's
// vertex array bound.
void ResourceCache::upload(GpuMesh& gpu, const Mesh& mesh) {
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
        // The vertex array records the index buffer binding, and each glVertexAttribPointer call
        // records the buffer then bound to GL_ARRAY_BUFFER. That is why both buffers are bound
        // after it and before the attributes are described.
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(PackedVertex), reinterpret_cast<void*>(offsetof(PackedVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(PackedVertex), reinterpret_cast<void*>(offsetof(PackedVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(PackedVertex), reinterpret_cast<void*>(offsetof(PackedVertex, uv)));
    } else {
        // This brings the index buffer back with it, but GL_ARRAY_BUFFER is not part of a vertex
        // array's state and must be bound again for the writes below.
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    }
    // A mesh that changes every frame (a car denting) keeps its buffers and is
    // written in place; only a new size makes new storage.
    packed_.resize(mesh.vertices.size() * sizeof(PackedVertex));
    auto* packed = reinterpret_cast<PackedVertex*>(packed_.data());
    // Normals and uvs count only when there is exactly one per vertex. A list of any other length
    // is ignored as a whole, so the loop cannot read past its end; the vertices then get an upward
    // normal or a zero uv.
    const bool normals = mesh.normals.size() == mesh.vertices.size();
    const bool uvs = mesh.uv.size() == mesh.vertices.size();
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const glm::vec3& p = mesh.vertices[i];
        const glm::vec3 n = normals ? mesh.normals[i] : glm::vec3(0, 1, 0);
        const glm::vec2 t = uvs ? mesh.uv[i] : glm::vec2(0.0f);
        packed[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {t.x, t.y}};
    }
    // Indices that point past the vertices would read outside the buffer on the GPU.
    indices_.assign(mesh.triangles.begin(), mesh.triangles.end());
    // Taken before the coarse list is appended, so it is an offset in indices, not bytes: after
    // 300 indices of the mesh's own, the coarse list starts at 300.
    gpu.coarseBase = static_cast<std::uint32_t>(indices_.size());
    indices_.insert(indices_.end(), gpu.coarse.begin(), gpu.coarse.end());
    const auto count = static_cast<std::uint32_t>(mesh.vertices.size());
    // Covers the mesh's own indices and the coarse ones alike. With 4 vertices, index 3 stays and
    // index 7 becomes 0.
    for (auto& i : indices_)
        if (i >= count) i = 0;
    const auto vertexBytes = static_cast<GLsizeiptr>(packed_.size());
    const auto indexBytes = static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t));
    // indexCount includes the coarse list, so gaining or losing one also makes new storage. Both
    // counts have to match: 100 vertices whose indices grow from 300 to 360 get both buffers made
    // anew.
    if (gpu.vertexCount == mesh.vertices.size() && gpu.indexCount == indices_.size()) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, packed_.data());
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, indices_.data());
    } else {
        glBufferData(GL_ARRAY_BUFFER, vertexBytes, packed_.data(), GL_DYNAMIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, indices_.data(), GL_DYNAMIC_DRAW);
        gpu.vertexCount = mesh.vertices.size();
        gpu.indexCount = indices_.size();
        ++allocations_;
    }
    gpu.version = mesh.version();
}

GLuint ResourceCache::mesh(const Mesh& mesh) {
    GpuMesh& gpu = meshes_[mesh.id()];
    // A refresh through this overload still appends the coarse list stored earlier in the entry,
    // so coarse ranges stay in the buffer.
    if (!gpu.vao || gpu.version != mesh.version()) upload(gpu, mesh);
    gpu.lastUsed = frame_;
    return gpu.vao;
}

GLuint ResourceCache::mesh(const Mesh& mesh, const CoarseTriangles& coarse, std::uint32_t& coarseBase) {
    GpuMesh& gpu = meshes_[mesh.id()];
    // The list is recognised by its address, its length and the vertex count, without comparing
    // its contents. Indices edited in place at the same length are therefore not noticed until the
    // mesh's version changes. The stored address is only compared, never read through.
    const bool newList = gpu.coarseSource != coarse.triangles.data() || gpu.coarse.size() != coarse.triangles.size() ||
                         gpu.coarseVertexCount != mesh.vertices.size();
    if (newList) {
        gpu.coarse = coarse.triangles;
        gpu.coarseSource = coarse.triangles.data();
        gpu.coarseVertexCount = mesh.vertices.size();
    }
    // A new list forces an upload even at an unchanged mesh version, because both lists share one
    // index buffer.
    if (!gpu.vao || gpu.version != mesh.version() || newList) upload(gpu, mesh);
    gpu.lastUsed = frame_;
    coarseBase = gpu.coarseBase;
    return gpu.vao;
}

GLuint ResourceCache::texture(const Texture& t) {
    // Leaves before the map is touched, so an invalid texture gets no entry.
    if (!t.valid()) return 0;
    GpuTexture& gpu = textures_[t.id()];
    gpu.lastUsed = frame_;
    // An up-to-date texture returns without being bound; the caller cannot count on the binding
    // either way.
    if (gpu.id && gpu.version == t.version()) return gpu.id;
    if (!gpu.id) glGenTextures(1, &gpu.id);
    glBindTexture(GL_TEXTURE_2D, gpu.id);
    // Rows are tightly packed. Under GL's default alignment of 4, a one-channel row 5 pixels wide
    // would be read as 8 bytes and the image would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Four-channel images are stored as sRGB, so sampling decodes their colour to linear values
    // for lighting; one-channel images are read as plain numbers.
    if (t.format == Texture::Format::Rgba8)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t.width, t.height, 0, GL_RED, GL_UNSIGNED_BYTE, t.pixels.data());
    const GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Mipmaps are built from level 0, so this has to follow the image upload, and again at each
    // new version. The unsmoothed case needs a minifying filter without mipmaps, since GL's
    // default one would leave the texture incomplete.
    if (t.smooth) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    gpu.version = t.version();
    return gpu.id;
}

void ResourceCache::endFrame(std::uint64_t keepFrames) {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        // With keepFrames at 300, an entry last used in frame 10 survives the end of frame 310 and
        // goes at the end of frame 311. Stamps never run ahead of frame_, so the unsigned
        // subtraction does not wrap.
        if (frame_ - it->second.lastUsed > keepFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > keepFrames) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    // Last, so that entries used in the frame just ending have an age of 0 above and stay even
    // when keepFrames is 0.
    ++frame_;
}

}  // namespace engine::gl
