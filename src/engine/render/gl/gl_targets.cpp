/*
 * Makes and owns the off-screen images of a frame: the scene in floating-point colour, a copy of
 * its depth, a display image stretched onto the window, and the shadow map. The types share one
 * pattern: ensure() returns at once when the size still fits, otherwise it releases the old
 * objects, builds new ones and asks the driver whether the framebuffer is complete. A failed build
 * is released again, so names are either usable or 0. SceneTargets and DisplayTarget need a
 * successful ensure() before resolve() or present(), while DepthCopy::copy() calls its own.
 * Destructors delete GL objects, so the context must still be current.
 */
#include "engine/render/gl/gl_targets.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine::gl {

namespace {

// A 24-bit depth texture of that size, clamped at its edges, and a framebuffer
// that draws into it alone. False (with whatever was made left in the two
// names, for the caller's release) when the driver will not complete it.
bool makeDepthTarget(glm::ivec2 size, GLint filter, bool compare, GLuint& texture, GLuint& framebuffer) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size.x, size.y, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a sampler2DShadow lookup return the result of a comparison instead of the depth: 1
    // where the reference is at most the stored value. With 0.40 stored, a reference of 0.39
    // counts as lit and 0.45 as shadowed. A depth that is to be read as a number must leave this
    // off.
    if (compare) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
    // There is no colour attachment, and a draw or read buffer that names a missing one can make
    // the framebuffer incomplete. Both settings belong to the bound framebuffer and have to come
    // before the check.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

}  // namespace

SceneTargets::~SceneTargets() { release(); }

// Deletes what exists and zeroes the names, so it may be called after a partial build or twice in
// a row. size_ and samples_ keep their values; ensure() also tests resolveFbo_, so they cannot
// pass for a live target.
void SceneTargets::release() {
    if (msaaFbo_) glDeleteFramebuffers(1, &msaaFbo_);
    if (msaaColor_) glDeleteRenderbuffers(1, &msaaColor_);
    if (msaaDepth_) glDeleteRenderbuffers(1, &msaaDepth_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (resolveColor_) glDeleteTextures(1, &resolveColor_);
    if (resolveDepth_) glDeleteRenderbuffers(1, &resolveDepth_);
    msaaFbo_ = msaaColor_ = msaaDepth_ = resolveFbo_ = resolveColor_ = resolveDepth_ = 0;
}

bool SceneTargets::ensure(glm::ivec2 size, int samples) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Settles on the count really used before it is compared with samples_. A request for 8 where
    // the driver allows 4 becomes 4, and asking for 8 again then matches and rebuilds nothing. One
    // sample or fewer means no multisampling and is held as 0.
    samples = samples > 1 ? std::min(samples, static_cast<int>(maxSamples)) : 0;
    if (samples == 1) samples = 0;
    if (size == size_ && samples == samples_ && resolveFbo_) return true;
    release();
    size_ = size;
    samples_ = samples;

    glGenTextures(1, &resolveColor_);
    glBindTexture(GL_TEXTURE_2D, resolveColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, size.x, size.y, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    // Filtered: a scene drawn below the window's resolution is stretched smoothly onto it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &resolveFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor_, 0);
    // Without multisampling the scene is drawn straight into this framebuffer, which then needs
    // depth of its own. With it, depth is attached to the multisampled framebuffer and this one
    // only receives resolved colour.
    if (!samples) {
        glGenRenderbuffers(1, &resolveDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolveDepth_);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (samples && ok) {
        glGenRenderbuffers(1, &msaaColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
        // Colour and depth must have the same sample count, or the framebuffer is incomplete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA16F, size.x, size.y);
        glGenRenderbuffers(1, &msaaDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
        glGenFramebuffers(1, &msaaFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        log::error(str("The scene's drawing target (", size.x, "x", size.y, ", ", samples, " samples) cannot be made"));
        release();
        // Together with the zeroed names this makes the next call try again from the start.
        size_ = {0, 0};
        return false;
    }
    return true;
}

// Averages the samples into the resolve texture, colour only; depth stays behind in the
// multisampled buffer. Without multisampling the scene is already there and nothing is done, not
// even a change of binding. The two rectangles are equal because a multisampled source cannot be
// scaled by a blit.
void SceneTargets::resolve() {
    if (!msaaFbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

DepthCopy::~DepthCopy() { release(); }

void DepthCopy::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (depth_) glDeleteTextures(1, &depth_);
    fbo_ = depth_ = 0;
    size_ = {0, 0};
}

bool DepthCopy::ensure(glm::ivec2 size) {
    if (size == size_ && fbo_) return true;
    release();
    // The same format as the scene's depth, which a blit requires.
    const bool ok = makeDepthTarget(size, GL_NEAREST, false, depth_, fbo_);
    // The helper may have made one or both objects before failing, and release() deletes whatever
    // it left in the two names.
    if (!ok) {
        log::warning(str("The depth copy for soft particles (", size.x, "x", size.y, ") cannot be made; particles draw without it"));
        release();
        return false;
    }
    size_ = size;
    return true;
}

// Copies the rectangle from origin to origin + extent to the same place in the copy: (100, 50)
// with extent (640, 360) ends at (740, 410). The size is that of the whole copy, and depth outside
// the rectangle is left as it was. On every path `source` ends up bound for drawing and reading,
// so the caller can go on drawing after a false result too.
bool DepthCopy::copy(GLuint source, glm::ivec2 size, glm::ivec2 origin, glm::ivec2 extent) {
    if (failed_) {
        glBindFramebuffer(GL_FRAMEBUFFER, source);
        return false;
    }
    if (!ensure(size)) {
        // release() does not clear this flag, so later calls give up at once, whatever size they
        // ask for.
        failed_ = true;  // say it once, not every frame
        // ensure() leaves framebuffer 0 bound, so the caller's has to be put back.
        glBindFramebuffer(GL_FRAMEBUFFER, source);
        return false;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    const glm::ivec2 end = origin + extent;
    // GL permits depth blits with GL_NEAREST only.
    glBlitFramebuffer(origin.x, origin.y, end.x, end.y, origin.x, origin.y, end.x, end.y, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, source);
    return true;
}

DisplayTarget::~DisplayTarget() { release(); }

void DisplayTarget::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteTextures(1, &color_);
    fbo_ = color_ = 0;
    size_ = {0, 0};
}

bool DisplayTarget::ensure(glm::ivec2 size) {
    // Comes before the size test, so after one failure no other size is tried either.
    if (failed_) return false;
    if (size == size_ && fbo_) return true;
    release();
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        log::warning(str("The display image (", size.x, "x", size.y, ") cannot be made; tone mapping runs at the window's size"));
        release();
        failed_ = true;  // say it once
        return false;
    }
    // Set only after success, since release() above has reset it to zero.
    size_ = size;
    return true;
}

// Stretches the whole image over the window, for example 960 by 540 onto 1920 by 1080, with linear
// filtering. It needs an earlier ensure() that returned true: with fbo_ at 0 the read side would
// be the window's own framebuffer. Framebuffer 0 is left bound.
void DisplayTarget::present(glm::ivec2 window) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, window.x, window.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

ShadowMap::~ShadowMap() { release(); }

void ShadowMap::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (depth_) glDeleteTextures(1, &depth_);
    fbo_ = depth_ = 0;
    size_ = 0;
}

bool ShadowMap::ensure(int size) {
    if (size == size_ && fbo_) return true;
    release();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    size = std::clamp(size, 16, static_cast<int>(maxSize));
    // Linear filtering together with comparison lets one lookup blend the results of neighbouring
    // texels, which the lit shader's tap spacing of 2 texels relies on.
    const bool ok = makeDepthTarget(glm::ivec2(size), GL_LINEAR, true, depth_, fbo_);
    if (!ok) {
        log::error(str("The shadow map (", size, "x", size, ") cannot be made; shadows are off"));
        // Leaves the names and size_ at 0, so a later call builds again instead of taking a
        // half-made map for a finished one.
        release();
        return false;
    }
    size_ = size;
    return true;
}

}  // namespace engine::gl
