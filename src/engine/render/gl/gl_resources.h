#pragma once
// GPU copies of meshes and textures, keyed by their unique ids and refreshed
// when their version changes. Entries nobody drew for a while are released, so
// meshes and textures freed on the CPU side do not pile up on the GPU.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>

namespace engine {
class Mesh;
class Texture;
struct CoarseTriangles;
}

namespace engine::gl {

struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    std::uint64_t version = 0;
    std::uint64_t lastUsed = 0;
    std::size_t vertexCount = 0;  // what the buffers were made for
    std::size_t indexCount = 0;
    // The mesh's own triangles come first in the index buffer, a coarse list (if any) after them.
    std::uint32_t coarseBase = 0;
    std::vector<std::uint32_t> coarse;
    // The list's storage: a list made again gets new storage (made while the old one still lives).
    const std::uint32_t* coarseSource = nullptr;
    std::size_t coarseVertexCount = 0;
};

struct GpuTexture {
    GLuint id = 0;
    std::uint64_t version = 0;
    std::uint64_t lastUsed = 0;
};

class ResourceCache {
public:
    ResourceCache() = default;
    ~ResourceCache();
    ResourceCache(const ResourceCache&) = delete;
    ResourceCache& operator=(const ResourceCache&) = delete;

    // The mesh's vertex array, uploaded or refreshed as needed.
    GLuint mesh(const Mesh& mesh);
    // As above, with the coarse list in the index buffer too; `coarseBase` is
    // where it starts there (its ranges are relative to it).
    GLuint mesh(const Mesh& mesh, const CoarseTriangles& coarse, std::uint32_t& coarseBase);
    // The texture's name, uploaded or refreshed; 0 for an invalid texture.
    GLuint texture(const Texture& texture);
    // Ends a frame: releases what was not used in the last `keepFrames` frames.
    void endFrame(std::uint64_t keepFrames = 300);
    std::size_t meshCount() const { return meshes_.size(); }
    // Uploads that had to make their buffers anew (a new mesh or a changed size).
    std::uint64_t bufferAllocations() const { return allocations_; }

private:
    void upload(GpuMesh& gpu, const Mesh& mesh);
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::uint64_t frame_ = 1;
    std::uint64_t allocations_ = 0;
    std::vector<std::uint8_t> packed_;  // scratch, kept between uploads
    std::vector<std::uint32_t> indices_;
};

}  // namespace engine::gl
