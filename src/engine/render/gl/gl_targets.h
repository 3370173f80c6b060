#pragma once
// Off-screen targets: the linear HDR scene image (multisampled when the quality
// level asks for it, then resolved) and the sun's shadow map. Rebuilt when the
// screen size, the sample count or the shadow resolution changes.

#include <epoxy/gl.h>
#include <glm/glm.hpp>

namespace engine::gl {

class SceneTargets {
public:
    SceneTargets() = default;
    ~SceneTargets();
    SceneTargets(const SceneTargets&) = delete;
    SceneTargets& operator=(const SceneTargets&) = delete;

    // Makes sure the targets match; samples are limited to what the GPU offers.
    bool ensure(glm::ivec2 size, int samples);
    // Where the cameras draw.
    GLuint drawFramebuffer() const { return msaaFbo_ ? msaaFbo_ : resolveFbo_; }
    // Copies the multisampled image into the resolved texture (no-op without MSAA).
    void resolve();
    GLuint resolvedTexture() const { return resolveColor_; }
    glm::ivec2 size() const { return size_; }
    int samples() const { return samples_; }

private:
    void release();
    glm::ivec2 size_{0};
    int samples_ = -1;
    GLuint msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
    GLuint resolveFbo_ = 0, resolveColor_ = 0, resolveDepth_ = 0;
};

// A single-sampled copy of the scene's depth that effects can read (soft
// particles fade where they meet surfaces).
class DepthCopy {
public:
    DepthCopy() = default;
    ~DepthCopy();
    DepthCopy(const DepthCopy&) = delete;
    DepthCopy& operator=(const DepthCopy&) = delete;

    // Copies the depth of `source` inside the rectangle; false when the copy
    // target cannot be made. Leaves `source` bound for drawing.
    bool copy(GLuint source, glm::ivec2 size, glm::ivec2 origin, glm::ivec2 extent);
    GLuint texture() const { return depth_; }
    glm::ivec2 size() const { return size_; }

private:
    bool ensure(glm::ivec2 size);
    void release();
    glm::ivec2 size_{0};
    GLuint fbo_ = 0, depth_ = 0;
    bool failed_ = false;
};

// The finished (tone-mapped, display-encoded) image at the scene's resolution,
// when that is below the window's: stretching eight-bit pixels onto the
// window is a plain copy, where tone mapping every window pixel is not.
class DisplayTarget {
public:
    DisplayTarget() = default;
    ~DisplayTarget();
    DisplayTarget(const DisplayTarget&) = delete;
    DisplayTarget& operator=(const DisplayTarget&) = delete;

    bool ensure(glm::ivec2 size);
    GLuint framebuffer() const { return fbo_; }
    glm::ivec2 size() const { return size_; }
    // Stretches the image over the window's back buffer.
    void present(glm::ivec2 window) const;

private:
    void release();
    glm::ivec2 size_{0};
    GLuint fbo_ = 0, color_ = 0;
    bool failed_ = false;
};

class ShadowMap {
public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    bool ensure(int size);
    GLuint framebuffer() const { return fbo_; }
    GLuint texture() const { return depth_; }
    int size() const { return size_; }

private:
    void release();
    int size_ = 0;
    GLuint fbo_ = 0, depth_ = 0;
};

}  // namespace engine::gl
