/*
 * Draws a FrameSubmission with OpenGL 3.3. For each camera it renders the sun's shadow map if
 * wanted, then opaque surfaces, sky, ribbons, see-through surfaces and sprites; the scene is then
 * resolved, exposed onto the screen and covered with the widgets. Shadow casters and opaque draws
 * go through groupDraws, whose runs last until its next call. drawCamera stores the pass that
 * useLit reads, so lit drawing works only inside it. create must succeed first: init makes the
 * programs and buffers and sends a warm-up frame through render.
 */
#include "engine/render/gl/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/log.h"
#include "engine/core/perlin_noise.h"
#include "engine/render/gl/gl_shaders.h"
#include "engine/render/gl/gl_warm_up.h"
#include "engine/render/surface_textures.h"
#include "engine/render/texture.h"

namespace engine::gl {

namespace {
constexpr GLint kTextureUnitBase = 0;
// The shadow map has a unit of its own, so drawCamera can bind it once while the base unit changes
// from draw to draw.
constexpr GLint kTextureUnitShadow = 1;
constexpr GLint kTextureUnitDepth = 2;
constexpr int kPuffSize = 64;
constexpr int kCloudNoiseSize = 128;

// The clouds' noise: the sky samples this tile at a few scales, far cheaper
// per pixel than computing noise in the shader.
std::vector<std::uint8_t> makeCloudNoise() { return tilingNoise(kCloudNoiseSize, 8, 3, 71); }

// A white puff: alpha falls off smoothly from the middle, broken up by noise so
// overlapping puffs read as smoke rather than discs.
std::vector<std::uint8_t> makePuff() {
    // The colour stays at 255 from here on; the loop writes alpha alone.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kPuffSize * kPuffSize * 4), 255);
    for (int y = 0; y < kPuffSize; ++y)
        for (int x = 0; x < kPuffSize; ++x) {
            // Pixel centres mapped to -1..1: x = 0 gives 0.5 / 64 * 2 - 1 = -0.984 and x = 63
            // gives 0.984, so the puff is centred.
            const float u = (static_cast<float>(x) + 0.5f) / kPuffSize * 2.0f - 1.0f;
            const float v = (static_cast<float>(y) + 0.5f) / kPuffSize * 2.0f - 1.0f;
            const float r = std::sqrt(u * u + v * v);
            const float falloff = std::clamp(1.0f - r, 0.0f, 1.0f);
            // A smoothstep: halfway out (r = 0.5) it gives 0.25 * 2 = 0.5. It reaches 0 at r = 1,
            // so the corners of the square are clear and no edge shows.
            const float body = falloff * falloff * (3.0f - 2.0f * falloff);
            const float n = 0.5f * perlinNoise(u * 2.5f + 7.1f, v * 2.5f + 3.3f) + 0.25f * perlinNoise(u * 5.0f + 1.7f, v * 5.0f + 9.2f);
            // Noise scales the body instead of being added to it, so alpha stays 0 where the body
            // is 0. With n = 0 a full body gives 0.8, stored as 204.
            const float a = std::clamp(body * (0.8f + 0.6f * n), 0.0f, 1.0f);
            rgba[static_cast<std::size_t>((y * kPuffSize + x) * 4 + 3)] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
        }
    return rgba;
}

// The column lengths are the scales along the three axes. They count as even within 0.1 percent:
// (1, 1, 0.9995) passes, (1, 1, 0.99) does not, and a zero matrix is refused.
bool evenlyScaled(const glm::mat4& m) {
    const float x = glm::length(glm::vec3(m[0])), y = glm::length(glm::vec3(m[1])), z = glm::length(glm::vec3(m[2]));
    const float most = std::max({x, y, z});
    return most > 0.0f && std::min({x, y, z}) > most * 0.999f;
}

// Light on smoke and on the road, without shadows: the sky's ambient plus the sun.
glm::vec3 sceneLight(const FrameSubmission& frame, float sunShare, bool facingUp) {
    const EnvironmentData& env = frame.environment;
    const glm::vec3 sky = (env.skyHorizon + env.skyTop) * 0.5f;
    // Flat ground sees the sky alone; smoke has no facing, so a quarter of its ambient comes from
    // the ground colour.
    glm::vec3 light = (facingUp ? sky : sky * 0.75f + env.ground * 0.25f) * env.ambientIntensity;
    if (frame.sun.present) {
        // With the sun straight overhead (direction.y = -1) flat ground gets the full 1, with it
        // 30 degrees high 0.5, and with it below the horizon 0. Smoke takes its share whatever the
        // direction.
        const float facing = facingUp ? std::max(0.0f, -frame.sun.direction.y) : 1.0f;
        light += frame.sun.radiance * (sunShare * facing);
    }
    return light;
}
}  // namespace

namespace {
// A software rasteriser allocates and frees large blocks for every draw. With
// the C library's defaults the freed top of the heap goes back to the system
// and comes back as fresh zeroed pages within the same frame, dozens of times
// a frame: that page churn cost more than the driver's own work on Low. The
// heap keeps what it has instead (the memory is used again the next frame).
void keepHeapPages() {
#if defined(__GLIBC__)
    // Requests below 32 MB are served from the heap instead of a mapping of their own, which would
    // go back to the system when freed. Setting the value also stops glibc from adjusting the
    // threshold by itself.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    // The free top is given back once it exceeds 256 MB, and the heap grows by 16 MB more than was
    // asked for, so repeated allocations rarely reach the system.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
}
}  // namespace

// The heap settings come first, so the warm-up inside init already runs under them. On failure the
// caller gets null and the reason in error, and the half-made renderer is destroyed on the way
// out.
std::unique_ptr<GlRenderer> GlRenderer::create(std::string& error) {
    keepHeapPages();
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    if (!r->init(error)) return nullptr;
    return r;
}

// Needs a current GL context. Returns false with error set when a program does not build; the
// vertex arrays, buffers and textures are made only after that check.
bool GlRenderer::init(std::string& error) {
    // Every variant is built here, before the first frame, never on the way.
    const std::string version = "#version 330 core\n", instanced = version + "#define INSTANCED 1\n";
    // The plainest lit variant stands for all of them: if it builds, the source is sound.
    const bool built = lit_.get(0) != nullptr && lit_.get(lit_feature::kInstanced) != nullptr &&
                       shadow_.build("shadow", (version + shaders::kShadowVertexBody).c_str(), shaders::kShadowFragment) &&
                       shadowInstanced_.build("shadow instanced", (instanced + shaders::kShadowVertexBody).c_str(), shaders::kShadowFragment) &&
                       sky_.build("sky", shaders::kSkyVertex, (version + shaders::kSkyFragmentBody).c_str()) &&
                       skyClouds_.build("sky with clouds", shaders::kSkyVertex, (version + "#define CLOUDS 1\n" + shaders::kSkyFragmentBody).c_str()) &&
                       post_.build("post", shaders::kFullScreenVertex, shaders::kPostFragment) &&
                       ui_[0].build("ui", shaders::kUiVertex, (version + shaders::kUiFragmentBody).c_str()) &&
                       ui_[1].build("ui colour", shaders::kUiVertex, (version + "#define TEXTURE_COLOUR 1\n" + shaders::kUiFragmentBody).c_str()) &&
                       ui_[2].build("ui coverage", shaders::kUiVertex, (version + "#define TEXTURE_COVERAGE 1\n" + shaders::kUiFragmentBody).c_str()) &&
                       sprite_.build("sprite", shaders::kSpriteVertex, shaders::kSpriteFragment) &&
                       ribbon_.build("ribbon", shaders::kRibbonVertex, shaders::kRibbonFragment);
    // The && chain above stops at the first program that fails, so the log holds the message of
    // that one.
    if (!built) {
        error = "the renderer's shaders do not build (see the log)";
        return false;
    }
    // A core profile draws nothing without a bound vertex array, so the sky and post passes bind
    // this one, which has no attributes.
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glEnableVertexAttribArray(0);
    // The pointer call records the buffer bound at this moment in the vertex array, so drawUi can
    // refill uiVbo_ without describing its layout again.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);

    glGenVertexArrays(1, &spriteVao_);
    glGenBuffers(1, &spriteVbo_);
    glGenVertexArrays(1, &ribbonVao_);
    glGenBuffers(1, &ribbonVbo_);
    glGenBuffers(1, &ribbonIbo_);
    glBindVertexArray(ribbonVao_);
    glBindBuffer(GL_ARRAY_BUFFER, ribbonVbo_);
    // The index buffer binding is part of the vertex array's state, so drawRibbons gets its
    // indices by binding ribbonVao_ alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ribbonIbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex), reinterpret_cast<void*>(offsetof(RibbonVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex), reinterpret_cast<void*>(offsetof(RibbonVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex), reinterpret_cast<void*>(offsetof(RibbonVertex, uv)));
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        // With a divisor of 1 an attribute moves on once per sprite, not per corner. The pointers
        // are missing here because drawSprites sets them for each batch.
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);

    const std::vector<std::uint8_t> puff = makePuff();
    glGenTextures(1, &puffTexture_);
    glBindTexture(GL_TEXTURE_2D, puffTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kPuffSize, kPuffSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, puff.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamped so that filtering at the rim does not blend in texels from the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenBuffers(1, &instanceVbo_);
    // A bound sampler overrides a texture's own wrap and filter settings. A texture laid in world
    // space can therefore repeat without being changed for draws that use it with mesh UVs.
    glGenSamplers(1, &surfaceSampler_);
    glSamplerParameteri(surfaceSampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(surfaceSampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glSamplerParameteri(surfaceSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(surfaceSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A software rasteriser filters anisotropically by brute force, and builds
    // that code path for seconds on first use: there it stays off.
    const std::string rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Recognised by parts of the driver's renderer string; llvmpipe and softpipe are Mesa's
    // software drivers.
    const bool software = rendererName.find("llvmpipe") != std::string::npos || rendererName.find("softpipe") != std::string::npos ||
                          rendererName.find("Software") != std::string::npos;
    // epoxy reports the version as major * 10 + minor, so 46 means OpenGL 4.6, where anisotropic
    // filtering became core; below that an extension has to offer it.
    const bool anisotropic = epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                             epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    if (anisotropic && !software) {
        GLfloat most = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
        maxAnisotropy_ = std::max(1.0f, most);
    }

    const std::vector<std::uint8_t> cloud = makeCloudNoise();
    glGenTextures(1, &cloudTexture_);
    glBindTexture(GL_TEXTURE_2D, cloudTexture_);
    // The rows are packed bytes. GL's default of 4 would expect padding as soon as the width were
    // not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kCloudNoiseSize, kCloudNoiseSize, 0, GL_RED, GL_UNSIGNED_BYTE, cloud.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Repeats because the noise is made to tile, so the sky can sample it beyond 0..1 without a
    // seam.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    // Bound when a surface, ribbon or widget has no texture to use, so that sampling gives plain
    // white.
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter asks for mipmaps; with this single level the texture would be
    // incomplete without the change.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    log::info(str("OpenGL: ", reinterpret_cast<const char*>(glGetString(GL_VERSION)), " on ",
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
    // Comes last because it draws a whole frame with the programs, buffers and textures made
    // above.
    warmUp(quality::settings());
    return true;
}

// Needs the GL context to be still current. It also runs after a failed init, hence the test of
// each handle. The programs are deleted by their own destructors once this body is done.
GlRenderer::~GlRenderer() {
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
    if (uiVbo_) glDeleteBuffers(1, &uiVbo_);
    if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
    if (spriteVao_) glDeleteVertexArrays(1, &spriteVao_);
    if (spriteVbo_) glDeleteBuffers(1, &spriteVbo_);
    if (ribbonVao_) glDeleteVertexArrays(1, &ribbonVao_);
    if (ribbonVbo_) glDeleteBuffers(1, &ribbonVbo_);
    if (ribbonIbo_) glDeleteBuffers(1, &ribbonIbo_);
    if (puffTexture_) glDeleteTextures(1, &puffTexture_);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (cloudTexture_) glDeleteTextures(1, &cloudTexture_);
    if (surfaceSampler_) glDeleteSamplers(1, &surfaceSampler_);
}

// Mixes the fields one after another, shifting the running hash in between, so the same value in
// two different fields does not cancel out.
std::size_t GlRenderer::RunKeyHash::operator()(const RunKey& k) const {
    std::size_t h = std::hash<std::uint64_t>()(k.mesh);
    // The first index fills the upper 32 bits and the count the lower ones, so the ranges (3, 6)
    // and (6, 3) hash different values.
    h ^= std::hash<std::uint64_t>()((static_cast<std::uint64_t>(k.firstIndex) << 32) | k.indexCount) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= std::hash<const void*>()(k.coarse) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= std::hash<const void*>()(k.texture) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= std::hash<float>()(k.color) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

// Turns a screen rectangle into x, y, width and height in scene pixels. The low edge rounds down
// and the high edge up, so partly covered pixels are kept: 101 to 202 at scale 0.5 becomes 50 to
// 101, a width of 51. Neighbouring views may share a pixel column that way. The size is at least 1
// by 1.
glm::ivec4 GlRenderer::scenePixels(const Rect& r) const {
    const glm::vec2 lo = r.min * sceneScale_, hi = r.max() * sceneScale_;
    const GLint x = static_cast<GLint>(std::floor(lo.x)), y = static_cast<GLint>(std::floor(lo.y));
    const GLint w = std::max(1, static_cast<int>(std::ceil(hi.x)) - x), h = std::max(1, static_cast<int>(std::ceil(hi.y)) - y);
    return {x, y, w, h};
}

// Gathers draws that can share one instanced call into the first runCount_ entries of runs_,
// ordered by where each run's first draw stands in the list, and uploads the matrices of runs with
// two or more members. The result lives in the renderer and the next call replaces it, so a pass
// must finish drawing its runs before another list is grouped.
void GlRenderer::groupDraws(const FrameSubmission& frame, const std::vector<std::uint32_t>& list, bool shadowPass) {
    // runs_ itself is not shrunk: entries from runCount_ on are left over from earlier calls and
    // must not be read.
    runCount_ = 0;
    runIndex_.clear();
    instanceMatrices_.clear();
    for (std::uint32_t di : list) {
        const DrawCall& d = frame.draws[di];
        const RenderInstance& inst = frame.instances[d.instance];
        // Lights and contact shadows are per surface, and a mirrored one winds the other way: those stay single.
        // The instanced lit program turns normals by the placement itself, right only for even scaling.
        const bool single = glm::determinant(glm::mat3(inst.model)) < 0.0f ||
                            (!shadowPass && (inst.lightCount > 0 || inst.contactShadowCount > 0 || !evenlyScaled(inst.model)));
        // SIZE_MAX means that no run has been found for this draw yet.
        std::size_t run = SIZE_MAX;
        // The key only narrows the search. It holds just the red part of the colour, and for
        // shadows neither texture nor colour, since depth does not depend on them. Draws with
        // equal keys but different looks form separate runs under the same key, which is why
        // equal_range is walked below.
        const RunKey key{inst.meshId, inst.coarse, d.range.firstIndex, d.range.indexCount, shadowPass ? nullptr : d.material.texture,
                         shadowPass ? 0.0f : d.material.baseColor.x};
        if (!single) {
            auto [lo, hi] = runIndex_.equal_range(key);
            for (auto it = lo; it != hi; ++it) {
                const DrawCall& first = frame.draws[runs_[it->second].firstDraw];
                // uReceiveShadows is set once for a whole run, so its members must agree on it as
                // well as on the material.
                if (shadowPass || (first.material.sameLook(d.material) &&
                                   frame.instances[first.instance].receiveShadows == inst.receiveShadows)) {
                    run = it->second;
                    break;
                }
            }
        }
        if (run == SIZE_MAX) {
            run = runCount_++;
            if (runs_.size() < runCount_) runs_.emplace_back();
            runs_[run].firstDraw = di;
            runs_[run].members.clear();  // storage kept from earlier frames
            // A single draw is not entered in the index, so no later draw can join it.
            if (!single) runIndex_.emplace(key, run);
        }
        runs_[run].members.push_back(di);
    }
    for (std::size_t i = 0; i < runCount_; ++i) {
        DrawRun& r = runs_[i];
        // A run of one is drawn through uModel and takes no room in the buffer; its firstMatrix is
        // not set. Runs of 3, 1 and 2 members start at matrix 0, nowhere and 3.
        if (r.members.size() < 2) continue;
        r.firstMatrix = static_cast<std::uint32_t>(instanceMatrices_.size());
        for (std::uint32_t di : r.members) instanceMatrices_.push_back(frame.instances[frame.draws[di].instance].model);
    }
    if (instanceMatrices_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Grown rarely and by doubling. Fresh storage of the same size for every
    // pass: writing into the storage the shadow pass still reads would make
    // the driver wait for that pass to finish.
    if (instanceMatrices_.size() > instanceCapacity_)
        instanceCapacity_ = std::max<std::size_t>(instanceMatrices_.size(), std::max<std::size_t>(256, instanceCapacity_ * 2));
    // Null data asks for new storage while the driver keeps the old for draws still reading it.
    // For example, 300 matrices against a capacity of 256 raise it to 512, and the call below
    // fills the first 300.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(glm::mat4)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instanceMatrices_.size() * sizeof(glm::mat4)), instanceMatrices_.data());
}

// Feeds a run's matrices to attributes 3 to 6, one vec4 column each, starting at the run's first
// matrix: firstMatrix 10 begins at byte 640. The pointers are stored in the vertex array that is
// bound, so bindMesh has to come first.
void GlRenderer::bindInstanceMatrices(std::uint32_t firstMatrix) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const std::uintptr_t base = static_cast<std::uintptr_t>(firstMatrix) * sizeof(glm::mat4);
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(3 + c);
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4), reinterpret_cast<void*>(base + c * sizeof(glm::vec4)));
        glVertexAttribDivisor(3 + c, 1);
    }
}

// Binds the vertex array of the instance's mesh and returns the byte offset of the draw's first
// index, in the pointer form that glDrawElements takes. The range of a coarse draw counts from the
// start of its coarse list, so base is added: base 900 and firstIndex 30 give 930 * 4 = 3720. At
// full detail base stays 0.
const void* GlRenderer::bindMesh(const RenderInstance& inst, const DrawCall& d) {
    std::uint32_t base = 0;
    glBindVertexArray(inst.coarse ? cache_.mesh(*inst.mesh, *inst.coarse, base) : cache_.mesh(*inst.mesh));
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(base + d.range.firstIndex) * sizeof(std::uint32_t));
}

// The arrays were enabled in the mesh's own vertex array, which single draws use too. Turning them
// off keeps those draws from fetching matrices they have no use for. It must run while that vertex
// array is still bound.
void GlRenderer::unbindInstanceMatrices() {
    for (GLuint c = 0; c < 4; ++c) glDisableVertexAttribArray(3 + c);
}

// Reduces the settings to the three choices that change which shader variants are met. Levels that
// differ only in anisotropy, say, compare equal and cause no second warm-up.
GlRenderer::VariantLevel GlRenderer::variantLevel(const quality::Settings& level) {
    return {level.shadowMapSize > 0 && level.shadowDistance > 0.0f, level.surfaceDetail, level.skyDetail > 0};
}

// Draws a prepared frame at the given level through render, so that the variants it uses are built
// before they are needed.
void GlRenderer::warmUp(const quality::Settings& level) {
    const WarmUpFrame warm(level);
    // render compares its level with warmed_, which changes only after the call below; without
    // this flag it would call back here without end.
    warming_ = true;
    render(warm.frame());
    warming_ = false;
    warmed_ = variantLevel(level);
    // Waits until the driver has carried out the warm-up's commands, so their cost does not fall
    // on the next real frame.
    glFinish();
    // Its textures and mesh go with it; the GPU copies would only wait to be released.
    cache_.endFrame(0);
}

void GlRenderer::render(const FrameSubmission& frame) {
    // A new quality level builds its variants here, in the frame that switches, not one by one as they are met.
    if (!warming_ && variantLevel(frame.quality) != warmed_) warmUp(frame.quality);
    // Set after the warm-up, which passes through this function too and leaves its own screen size
    // and scale behind.
    screen_ = glm::max(glm::ivec2(frame.screen), glm::ivec2(1));
    // std::clamp lets NaN through, so a scale that is not finite is replaced by full size before
    // it can reach the integer conversion.
    const float scale = std::isfinite(frame.quality.renderScale) ? std::clamp(frame.quality.renderScale, 0.25f, 1.0f) : 1.0f;
    const glm::ivec2 sceneSize = glm::max(glm::ivec2(glm::round(glm::vec2(screen_) * scale)), glm::ivec2(1));
    // Taken from the rounded size, not from the setting, so that viewport edges meet the target's
    // edges: a width of 1001 at 0.5 gives 501 pixels and a scale of 0.5005.
    sceneScale_ = glm::vec2(sceneSize) / glm::vec2(screen_);
    const float anisotropy = std::clamp(frame.quality.anisotropy, 1.0f, maxAnisotropy_);
    // The sampler is touched only when the value changes. With a maximum of 1 the parameter is
    // left alone, since the driver may not know it.
    if (anisotropy != samplerAnisotropy_ && maxAnisotropy_ > 1.0f) {
        glSamplerParameterf(surfaceSampler_, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
        samplerAnisotropy_ = anisotropy;
    }
    // Without scene targets there is nowhere to draw the cameras: the screen turns black and still
    // gets its widgets.
    if (!targets_.ensure(sceneSize, frame.quality.msaaSamples)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, screen_.x, screen_.y);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        drawUi(frame.ui, screen_);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, targets_.drawFramebuffer());
    glViewport(0, 0, sceneSize.x, sceneSize.y);
    // glClear obeys both the scissor box and the depth mask, so these two are reset before the
    // whole target is cleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    // Black remains wherever no camera's viewport reaches.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Ribbon geometry is the same for every camera: one upload per frame.
    if (!frame.ribbons.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, ribbonVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.ribbonVertices.size() * sizeof(RibbonVertex)), frame.ribbonVertices.data(), GL_STREAM_DRAW);
        // Bound before the index upload because GL_ELEMENT_ARRAY_BUFFER means the index buffer of
        // the current vertex array; with a mesh's array bound, the data would land in that mesh's
        // indices.
        glBindVertexArray(ribbonVao_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.ribbonIndices.size() * sizeof(std::uint32_t)), frame.ribbonIndices.data(), GL_STREAM_DRAW);
        glBindVertexArray(0);
    }
    for (const CameraPass& pass : frame.cameras) {
        // The cameras share one shadow map, so a camera's shadow pass must run just before the
        // camera that reads it; drawing all shadow passes first would leave only the last one.
        if (pass.shadow.enabled && !pass.shadow.casters.empty()) drawShadow(frame, pass);
        drawCamera(frame, pass);
    }
    // The post pass reads the resolved texture, so this comes first. Widgets follow at full screen
    // resolution, where neither exposure nor render scale affects them.
    targets_.resolve();
    drawPost(frame);
    drawUi(frame.ui, screen_);
    cache_.endFrame();
    // A mistake in a draw shows up here, once per frame, rather than as a wrong picture.
    for (GLenum e = glGetError(), n = 0; e != GL_NO_ERROR && n < 8; e = glGetError(), ++n) {
        // The loop ends after eight errors, so a driver that keeps reporting them cannot hold up
        // the frame.
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(e));
        log::error(str("OpenGL error ", code, " while drawing a frame"));
    }
}

// Renders the casters' depth as seen from the sun. It leaves its own framebuffer and viewport
// bound; drawCamera sets both again.
void GlRenderer::drawShadow(const FrameSubmission& frame, const CameraPass& pass) {
    if (!shadowMap_.ensure(pass.shadow.mapSize)) return;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowMap_.framebuffer());
    glViewport(0, 0, shadowMap_.size(), shadowMap_.size());
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both faces: thin or open meshes (a ground plane, a sheet of metal) must still cast.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, by 1.5 times the polygon's slope plus three of
    // the smallest depth steps, so that a lit surface does not shadow itself.
    glPolygonOffset(1.5f, 3.0f);
    // shadow_ stands last so that it is the program in use when the loop below starts with current
    // pointing at it.
    for (Program* p : {&shadowInstanced_, &shadow_}) {
        p->use();
        p->set("uLightViewProjection", pass.shadow.lightViewProjection);
    }
    groupDraws(frame, pass.shadow.casters, true);
    Program* current = &shadow_;
    for (std::size_t ri = 0; ri < runCount_; ++ri) {
        const DrawRun& run = runs_[ri];
        const DrawCall& d = frame.draws[run.firstDraw];
        const RenderInstance& inst = frame.instances[d.instance];
        const void* offset = bindMesh(inst, d);
        Program* wanted = run.members.size() > 1 ? &shadowInstanced_ : &shadow_;
        // The switch must come before uModel is set, because glUniform writes to the program in
        // use.
        if (wanted != current) {
            wanted->use();
            current = wanted;
        }
        if (run.members.size() > 1) {
            bindInstanceMatrices(run.firstMatrix);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(d.range.indexCount), GL_UNSIGNED_INT, offset,
                                    static_cast<GLsizei>(run.members.size()));
            unbindInstanceMatrices();
        } else {
            shadow_.set("uModel", inst.model);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.range.indexCount), GL_UNSIGNED_INT, offset);
        }
    }
    // Surfaces seen by the camera are drawn at their true depth.
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws one camera into its part of the scene target. Cameras come in submission order, so a later
// one covers an earlier one where their viewports overlap.
void GlRenderer::drawCamera(const FrameSubmission& frame, const CameraPass& pass) {
    glBindFramebuffer(GL_FRAMEBUFFER, targets_.drawFramebuffer());
    const glm::ivec4 px = scenePixels(pass.view.viewport);
    glViewport(px.x, px.y, px.z, px.w);
    // A viewport does not limit glClear; the scissor box keeps this camera's clear off its
    // neighbours.
    glScissor(px.x, px.y, px.z, px.w);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    switch (pass.clear) {
        // drawSky fills the uncovered pixels later, so the colour needs no clearing here and Sky
        // can share the case of DepthOnly.
        case CameraClear::Sky:
        case CameraClear::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
        case CameraClear::SolidColor:
            glClearColor(pass.clearColor.x, pass.clearColor.y, pass.clearColor.z, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::Nothing: break;
    }
    // Also asks for a map that exists, as setCameraUniforms divides by its size.
    const bool shadows = pass.shadow.enabled && !pass.shadow.casters.empty() && shadowMap_.size() > 0;
    // useLit reads these when a program needs its camera uniforms. They point into the caller's
    // frame, so they mean nothing once this pass is over.
    passFrame_ = &frame;
    pass_ = &pass;
    passShadows_ = shadows;
    // A new number makes the cameraPass stored in each variant out of date, so useLit refills the
    // camera uniforms the first time a variant is used in this pass.
    ++passSerial_;
    // The shadow pass may have put another program in use, so the first lit draw must bind its
    // own.
    surface_ = nullptr;
    glActiveTexture(GL_TEXTURE0 + kTextureUnitShadow);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowMap_.texture() : 0);
    glActiveTexture(GL_TEXTURE0 + kTextureUnitBase);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Clockwise triangles face the front here. frontFaceFlipped_ records when a mirrored instance
    // has turned that around, and both are reset together.
    glFrontFace(GL_CW);
    frontFaceFlipped_ = false;
    glDisable(GL_BLEND);
    drawSurfaces(frame, pass, pass.opaque, true);
    // After the opaque surfaces: only what they leave uncovered pays for the sky.
    if (pass.clear == CameraClear::Sky) drawSky(frame, pass);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // From here on things are tested against depth but do not write it, so see-through layers
    // cannot cut holes into each other.
    glDepthMask(GL_FALSE);
    // Marks lie on the road, under anything see-through above it.
    if (!pass.ribbons.empty()) drawRibbons(frame, pass);
    if (!pass.transparent.empty()) {
        // drawRibbons leaves culling off.
        glEnable(GL_CULL_FACE);
        drawSurfaces(frame, pass, pass.transparent, false);
    }
    if (!pass.spriteBatches.empty()) drawSprites(frame, pass);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
}

// Uniform values stay in the program object, so filling them once serves a variant for the whole
// pass. Names that a variant lacks resolve to -1 and are ignored, so the features need not be
// asked about here.
void GlRenderer::setCameraUniforms(Program& p, const FrameSubmission& frame, const CameraPass& pass, bool shadows) {
    p.use();
    const EnvironmentData& env = frame.environment;
    p.set("uViewProjection", pass.view.viewProjection);
    p.set("uCameraPos", pass.view.position);
    p.set("uSkyTop", env.skyTop);
    p.set("uSkyHorizon", env.skyHorizon);
    p.set("uGround", env.ground);
    p.set("uAmbient", env.ambientIntensity);
    p.set("uFogDensity", env.fogDensity);
    p.set("uSunPresent", frame.sun.present ? 1 : 0);
    p.set("uSunDirection", frame.sun.direction);
    p.set("uSunRadiance", frame.sun.radiance);
    p.set("uTexture", kTextureUnitBase);
    p.set("uShadowMap", kTextureUnitShadow);
    // Both counts start at none. Single draws overwrite them in setInstanceUniforms; instanced
    // draws do not go through it and keep zero.
    p.set("uLightCount", 0);
    p.set("uContactCount", 0);
    if (shadows) {
        const float texel = 1.0f / static_cast<float>(shadowMap_.size());
        // World size of one shadow texel: the volume's width over the map's resolution.
        const float worldTexel = 2.0f / pass.shadow.lightViewProjection[0][0] * texel;
        p.set("uLightViewProjection", pass.shadow.lightViewProjection);
        p.set("uShadowRadius", pass.shadow.filterRadius);
        p.set("uShadowTexel", texel);
        p.set("uShadowNormalOffset", worldTexel * 1.5f);
        p.set("uShadowDistance", std::max(1.0f, frame.quality.shadowDistance));
    }
}

// Makes the variant for these features ready and returns it, or null when it does not build, in
// which case the caller leaves out the draw. On a variant's first use in a pass setCameraUniforms
// also binds it; after that it is bound only when it differs from surface_, the lit program used
// last.
Program* GlRenderer::useLit(std::uint32_t features) {
    LitPrograms::Entry* e = lit_.get(features);
    if (!e) return nullptr;
    Program* p = &e->program;
    if (e->cameraPass != passSerial_) {
        setCameraUniforms(*p, *passFrame_, *pass_, passShadows_);
        e->cameraPass = passSerial_;
    } else if (surface_ != p) {
        p->use();
    }
    surface_ = p;
    return p;
}

void GlRenderer::drawRibbons(const FrameSubmission& frame, const CameraPass& pass) {
    ribbon_.use();
    ribbon_.set("uViewProjection", pass.view.viewProjection);
    ribbon_.set("uCameraPos", pass.view.position);
    // Marks count as flat ground, so they take the full sun scaled by its height; one value serves
    // the whole pass.
    ribbon_.set("uLight", sceneLight(frame, 1.0f, true));
    ribbon_.set("uFogColor", frame.environment.skyHorizon);
    ribbon_.set("uFogDensity", frame.environment.fogDensity);
    ribbon_.set("uTexture", kTextureUnitBase);
    glActiveTexture(GL_TEXTURE0 + kTextureUnitBase);
    glDisable(GL_CULL_FACE);
    // Pulled towards the camera a little, so a mark on the road never flickers through it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    glBindVertexArray(ribbonVao_);
    for (std::uint32_t ri : pass.ribbons) {
        const RibbonBatch& b = frame.ribbons[ri];
        const GLuint tex = b.texture ? cache_.texture(*b.texture) : 0;
        // When the cache gives 0 the mark is drawn with white, so its vertex colours still show.
        glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTexture_);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(b.firstIndex) * sizeof(std::uint32_t)));
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

// Draws the pass's particle quads after everything else in the scene, so they can fade out where
// they come close to a surface.
void GlRenderer::drawSprites(const FrameSubmission& frame, const CameraPass& pass) {
    const glm::ivec4 px = scenePixels(pass.view.viewport);
    const glm::ivec2 lo(px.x, px.y);
    const glm::ivec2 hi(px.x + px.z, px.y + px.w);
    // Cuts the viewport to the part that lies on the target, since only that can be copied: a view
    // from x = -10 to 100 copies 0 to 100.
    const glm::ivec2 origin = glm::clamp(lo, glm::ivec2(0), targets_.size());
    const glm::ivec2 extent = glm::clamp(hi, glm::ivec2(0), targets_.size()) - origin;
    // The shader needs the scene's depth, and reading a texture attached to the framebuffer being
    // drawn to is undefined, hence the copy. If it fails, uSoftDepth is 0 and no depth texture is
    // bound.
    const bool softDepth = depthCopy_.copy(targets_.drawFramebuffer(), targets_.size(), origin, extent);

    sprite_.use();
    const glm::mat4& view = pass.view.view;
    sprite_.set("uViewProjection", pass.view.viewProjection);
    sprite_.set("uCameraPos", pass.view.position);
    // The rows of the view matrix's rotation are the camera's axes in world space. GLM indexes by
    // column first, so row 0 is read as [0][0], [1][0], [2][0].
    sprite_.set("uCameraRight", glm::vec3(view[0][0], view[1][0], view[2][0]));
    sprite_.set("uCameraUp", glm::vec3(view[0][1], view[1][1], view[2][1]));
    sprite_.set("uCameraForward", glm::vec3(view[0][2], view[1][2], view[2][2]));
    sprite_.set("uInverseProjection", glm::inverse(pass.view.projection));
    sprite_.set("uTargetSize", glm::vec2(targets_.size()));
    sprite_.set("uSoftDepth", softDepth ? 1 : 0);
    sprite_.set("uLight", sceneLight(frame, 0.55f, false));
    sprite_.set("uFogColor", frame.environment.skyHorizon);
    sprite_.set("uFogDensity", frame.environment.fogDensity);
    sprite_.set("uTexture", kTextureUnitBase);
    sprite_.set("uSceneDepth", kTextureUnitDepth);
    glActiveTexture(GL_TEXTURE0 + kTextureUnitDepth);
    glBindTexture(GL_TEXTURE_2D, softDepth ? depthCopy_.texture() : 0);
    glActiveTexture(GL_TEXTURE0 + kTextureUnitBase);
    glDisable(GL_CULL_FACE);

    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    // One upload holds the sprites of all batches; each batch then points into it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pass.sprites.size() * sizeof(Sprite)), pass.sprites.data(), GL_STREAM_DRAW);
    for (const SpriteBatch& b : pass.spriteBatches) {
        // GL 3.3 has no base instance: the attributes start at the batch instead.
        const std::uintptr_t base = static_cast<std::uintptr_t>(b.first) * sizeof(Sprite);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Sprite), reinterpret_cast<void*>(base + offsetof(Sprite, position)));
        glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(Sprite), reinterpret_cast<void*>(base + offsetof(Sprite, size)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Sprite), reinterpret_cast<void*>(base + offsetof(Sprite, color)));
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Sprite), reinterpret_cast<void*>(base + offsetof(Sprite, rotation)));
        // Additive sprites add light and hide nothing behind them; the others cover what lies
        // behind by their alpha.
        if (b.additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        sprite_.set("uAdditive", b.additive ? 1 : 0);
        sprite_.set("uLit", b.lit ? 1 : 0);
        sprite_.set("uSoftness", b.softness);
        const GLuint tex = b.texture ? cache_.texture(*b.texture) : 0;
        glBindTexture(GL_TEXTURE_2D, tex ? tex : puffTexture_);
        // One four-corner strip per sprite. The attributes advance per instance, so within a quad
        // only the vertex number tells the corners apart.
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(b.count));
    }
    // Puts back the blending that drawCamera chose, in case the last batch was additive.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(0);
}

void GlRenderer::drawSky(const FrameSubmission& frame, const CameraPass& pass) {
    // Zero octaves selects the program without cloud code, so a low level does not pay for it.
    const int octaves = std::clamp(frame.quality.skyDetail, 0, 8);
    Program& sky = octaves > 0 ? skyClouds_ : sky_;
    sky.use();
    sky.set("uInverseViewProjection", glm::inverse(pass.view.viewProjection));
    sky.set("uSkyTop", frame.environment.skyTop);
    sky.set("uSkyHorizon", frame.environment.skyHorizon);
    sky.set("uGround", frame.environment.ground);
    sky.set("uSunPresent", frame.sun.present ? 1 : 0);
    sky.set("uSunDirection", frame.sun.direction);
    sky.set("uSunRadiance", frame.sun.radiance);
    sky.set("uCloudOctaves", octaves);
    sky.set("uCloudNoise", kTextureUnitBase);
    glActiveTexture(GL_TEXTURE0 + kTextureUnitBase);
    glBindTexture(GL_TEXTURE_2D, cloudTexture_);
    glEnable(GL_DEPTH_TEST);
    // GL_LEQUAL lets a fragment at exactly the cleared depth pass, and with the mask off the sky
    // leaves no depth of its own.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao_);
    // One triangle larger than the viewport covers it without the diagonal seam of a quad; its
    // corners come from the vertex number, as emptyVao_ has no attributes.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    // The sky's program is in use now, so useLit must bind its variant again.
    surface_ = nullptr;
}

// Sets what belongs to one placement in the current lit program: matrices, lights, contact shadows
// and the winding. useLit must have succeeded before, as surface_ is used without a test.
void GlRenderer::setInstanceUniforms(const FrameSubmission& frame, const RenderInstance& inst) {
    surface_->set("uModel", inst.model);
    // The inverse transpose keeps normals perpendicular under uneven scaling: a scale of (2, 1, 1)
    // stretches positions by 2 in x but multiplies normals by 0.5 there.
    surface_->set("uNormalMatrix", glm::transpose(glm::inverse(glm::mat3(inst.model))));
    glm::vec4 posRange[kMaxLightsPerDraw], radianceType[kMaxLightsPerDraw], dirCos[kMaxLightsPerDraw];
    float cosInner[kMaxLightsPerDraw];
    // Must not exceed kMaxLightsPerDraw, the size of the arrays above and of the instance's own
    // list.
    const int n = inst.lightCount;
    for (int i = 0; i < n; ++i) {
        const LightData& l = frame.lights[inst.lights[static_cast<std::size_t>(i)]];
        posRange[i] = glm::vec4(l.position, l.range);
        // The fourth part carries the type: 2 for a spot light, 1 for any other.
        radianceType[i] = glm::vec4(l.radiance, l.type == LightType::Spot ? 2.0f : 1.0f);
        dirCos[i] = glm::vec4(l.direction, l.cosOuter);
        cosInner[i] = l.cosInner;
    }
    // Sent even when it is 0, because the program still holds the count of the instance drawn
    // before.
    surface_->set("uLightCount", n);
    if (n > 0) {
        surface_->setArray("uLightPosRange", posRange, n);
        surface_->setArray("uLightRadianceType", radianceType, n);
        surface_->setArray("uLightDirCosOuter", dirCos, n);
        glUniform1fv(surface_->location("uLightCosInner"), n, cosInner);
    }
    glm::vec4 centerHeight[kMaxContactShadowsPerDraw], axisHalf[kMaxContactShadowsPerDraw];
    float strength[kMaxContactShadowsPerDraw];
    const int shadows = inst.contactShadowCount;
    for (int i = 0; i < shadows; ++i) {
        const ContactShadowData& c = frame.contactShadows[inst.contactShadows[static_cast<std::size_t>(i)]];
        centerHeight[i] = glm::vec4(c.center, c.height);
        // The heading goes into x and y, the half sizes into z and w.
        axisHalf[i] = glm::vec4(c.axis, c.halfSize);
        strength[i] = c.strength;
    }
    surface_->set("uContactCount", shadows);
    if (shadows > 0) {
        surface_->setArray("uContactCenterHeight", centerHeight, shadows);
        surface_->setArray("uContactAxisHalf", axisHalf, shadows);
        glUniform1fv(surface_->location("uContactStrength"), shadows, strength);
    }
    // A mirrored transform turns the winding around.
    const bool flipped = glm::determinant(glm::mat3(inst.model)) < 0.0f;
    // The winding is changed only when it differs from the last one, so a row of ordinary
    // instances makes no GL calls here.
    if (flipped != frontFaceFlipped_) {
        glFrontFace(flipped ? GL_CCW : GL_CW);
        frontFaceFlipped_ = flipped;
    }
}

void GlRenderer::setMaterialUniforms(const ResolvedMaterial& m, GLuint tex) {
    surface_->set("uBaseColor", m.baseColor);
    surface_->set("uEmission", m.emission);
    // The highlight's exponent and its energy-keeping scale, once per draw rather than per pixel.
    const float shininess = std::exp2(1.0f + 11.0f * m.smoothness);
    // Smoothness 0 gives 2^1 = 2, the default 0.3 gives about 19.7 and 1 gives 2^12 = 4096.
    surface_->set("uShininess", shininess);
    // A tighter highlight must be brighter to reflect the same energy: an exponent of 2 gives 10 /
    // 25.13 = 0.40, one of 4096 about 163.
    surface_->set("uSpecularNorm", (shininess + 8.0f) / (8.0f * 3.14159265f));
    // This test and the one for markings match those in litFeatures: a variant built without the
    // feature has no use for the values.
    if (m.clearCoat > 0.0f) surface_->set("uClearCoat", m.clearCoat);
    if (m.markingLanes > 0) {
        surface_->set("uMarkingLanes", m.markingLanes);
        surface_->set("uMarkingScale", m.markingScale);
        surface_->set("uMarkingAlongU", m.markingAlongU ? 1 : 0);
    }
    // A texture laid in world space needs the repeating sampler; 0 gives the unit back to the
    // texture's own settings.
    const bool world = tex && m.worldTiling > 0.0f;
    if (world) surface_->set("uWorldTiling", m.worldTiling);
    glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTexture_);
    glBindSampler(kTextureUnitBase, world ? surfaceSampler_ : 0);
}

void GlRenderer::drawSurfaces(const FrameSubmission& frame, const CameraPass& pass, const std::vector<std::uint32_t>& list, bool instancing) {
    (void)pass;
    // Matches no instance, so the first draw sets its uniforms.
    std::uint32_t lastInstance = UINT32_MAX;
    const Program* lastProgram = nullptr;
    const bool detail = frame.quality.surfaceDetail;
    auto single = [&](std::uint32_t di) {
        const DrawCall& d = frame.draws[di];
        const RenderInstance& inst = frame.instances[d.instance];
        // Fetched before the variant is chosen, because the features depend on whether the texture
        // is on the GPU.
        const GLuint tex = d.material.texture ? cache_.texture(*d.material.texture) : 0;
        if (!useLit(litFeatures(d.material, inst, tex != 0, detail, passShadows_, false))) return;
        const void* offset = bindMesh(inst, d);
        // Neighbouring draws of one instance share placement and lights: three sub-meshes using
        // one variant set them once and the material three times. A change of program forces them
        // again, as uniforms belong to the program.
        if (d.instance != lastInstance || surface_ != lastProgram) {
            setInstanceUniforms(frame, inst);
            surface_->set("uReceiveShadows", inst.receiveShadows ? 1 : 0);
            lastInstance = d.instance;
            lastProgram = surface_;
        }
        setMaterialUniforms(d.material, tex);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.range.indexCount), GL_UNSIGNED_INT, offset);
    };
    if (!instancing) {
        for (std::uint32_t di : list) single(di);
        // A sampler left on the unit would override the filter and wrap settings of whatever
        // texture is drawn next.
        glBindSampler(kTextureUnitBase, 0);
        return;
    }
    // See-through surfaces keep their back-to-front order; opaque ones may be gathered.
    groupDraws(frame, list, false);
    for (std::size_t ri = 0; ri < runCount_; ++ri) {
        const DrawRun& run = runs_[ri];
        if (run.members.size() < 2) {
            // A run of one takes the ordinary path, which brings its lights and contact shadows
            // along.
            single(run.firstDraw);
            continue;
        }
        // The members share the mesh range and the look, so the first one speaks for the run.
        const DrawCall& d = frame.draws[run.firstDraw];
        const RenderInstance& inst = frame.instances[d.instance];
        const GLuint tex = d.material.texture ? cache_.texture(*d.material.texture) : 0;
        if (!useLit(litFeatures(d.material, inst, tex != 0, detail, passShadows_, true))) continue;
        const void* offset = bindMesh(inst, d);
        // The winding may be reset just below, so the next single draw must go through
        // setInstanceUniforms even if it continues the instance drawn before this run.
        lastInstance = UINT32_MAX;
        // groupDraws keeps mirrored placements out of runs, so a run needs the normal winding.
        if (frontFaceFlipped_) {
            glFrontFace(GL_CW);
            frontFaceFlipped_ = false;
        }
        surface_->set("uReceiveShadows", inst.receiveShadows ? 1 : 0);
        setMaterialUniforms(d.material, tex);
        bindInstanceMatrices(run.firstMatrix);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(d.range.indexCount), GL_UNSIGNED_INT, offset,
                                static_cast<GLsizei>(run.members.size()));
        unbindInstanceMatrices();
    }
    glBindSampler(kTextureUnitBase, 0);
}

// Takes the resolved scene to the screen and applies the exposure.
void GlRenderer::drawPost(const FrameSubmission& frame) {
    const glm::ivec2 scene = targets_.size();
    // At a reduced render scale the pass writes into display_ at the scene's size, and present
    // then stretches the result: at half scale that shades a quarter of the pixels. With equal
    // sizes, or when display_ cannot be made, it draws straight to the screen.
    const bool stretched = scene != screen_ && display_.ensure(scene);
    glBindFramebuffer(GL_FRAMEBUFFER, stretched ? display_.framebuffer() : 0);
    glViewport(0, 0, stretched ? scene.x : screen_.x, stretched ? scene.y : screen_.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    post_.use();
    post_.set("uScene", 0);
    post_.set("uExposure", frame.environment.exposure);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, targets_.resolvedTexture());
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    if (stretched) display_.present(screen_);
}

// Draws the widget batches onto the default framebuffer in list order, so later ones cover earlier
// ones.
void GlRenderer::drawUi(const UiDrawList& ui, glm::ivec2 screen) {
    if (ui.vertices.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen.x, screen.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha is blended apart from the colour so that it adds up as coverage: 0.5 over 0.5 gives
    // 0.5 + 0.5 * 0.5 = 0.75, where the colour's factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (Program& p : ui_) {
        p.use();
        p.set("uScreen", glm::vec2(screen));
        p.set("uTexture", 0);
    }
    int current = 2;  // the one last set up above
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui.vertices.size() * sizeof(UiVertex)), ui.vertices.data(), GL_STREAM_DRAW);
    for (const UiBatch& b : ui.batches) {
        // An index into ui_: 0 for plain colour, 1 for a colour texture, 2 for an Alpha8 texture
        // read as coverage. A texture that the cache cannot give stays at 0 with white.
        int mode = 0;
        GLuint tex = whiteTexture_;
        if (b.texture) {
            if (const GLuint t = cache_.texture(*b.texture)) {
                tex = t;
                mode = b.texture->format == Texture::Format::Alpha8 ? 2 : 1;
            }
        }
        if (mode != current) {
            ui_[mode].use();
            current = mode;
        }
        glBindTexture(GL_TEXTURE_2D, tex);
        if (b.clip) {
            glEnable(GL_SCISSOR_TEST);
            // Rounded outwards so partly covered pixels are kept: 10.4 to 20.2 becomes 10 to 21.
            const glm::ivec2 lo = glm::ivec2(glm::floor(b.clip->min)), hi = glm::ivec2(glm::ceil(b.clip->max()));
            // A negative size is a GL error; held at 0, an inverted clip simply draws nothing.
            glScissor(lo.x, lo.y, std::max(0, hi.x - lo.x), std::max(0, hi.y - lo.y));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.firstVertex), static_cast<GLsizei>(b.vertexCount));
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

// Copies the back buffer as RGBA bytes, bottom row first as GL stores it. It has to be called
// after render and before the buffers are swapped, since a swap leaves the back buffer undefined.
// Returns false before any frame has set a size, or when the read raises a GL error.
bool GlRenderer::readPixels(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const {
    size = screen_;
    if (size.x <= 0 || size.y <= 0) return false;
    rgba.assign(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Empties the queue of older errors, so the check at the end speaks for this read alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Blending leaves varying alpha in the buffer; the copy is made opaque.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return glGetError() == GL_NO_ERROR;
}

}  // namespace engine::gl
